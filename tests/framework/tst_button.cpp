/*
 * Exercises TButton inside a TForm with a track bar as a second place for the focus. init builds a
 * fresh form and gives both buttons a handler that logs the caption and the form's modal result at
 * that moment; cleanup deletes the form. The tests then send mouse clicks or keys and compare the
 * log, the focus chain, the error box or the accessible name with what they expect.
 */
#include "ErrorBoxWatcher.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/TButton.h"
#include "framework/TForm.h"
#include "framework/TTrackBar.h"

#include <QAccessible>
#include <QTimer>
#include <QWindow>

// Only form_ is reset between tests; the other pointers keep their old values until init assigns
// them again, so nothing may use them in between.
class TestButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modalResultEndsShowModal_data();
    void modalResultEndsShowModal();
    void keys_data();
    void keys();
    void tabOrder();
    void exceptionGoesToErrorBox();
    void accessibleName();

private:
    TForm* form_ = nullptr;
    TButton* ok_ = nullptr;
    TButton* cancel_ = nullptr;
    TTrackBar* bar_ = nullptr;
    QStringList clicks_;
    // Stays -1 until a handler runs, which tells a missing click from a click with a result of 0.
    int resultSeen_ = -1;
};

// Qt Test runs this before each test function and again before each data row, so the log and the
// tab order never carry over.
void TestButton::init() {
    form_ = new TForm(nullptr);
    form_->SetClientSize(242, 119);
    bar_ = new TTrackBar(form_);
    bar_->SetBounds(8, 8, 200, 30);
    ok_ = new TButton(form_);
    ok_->SetBounds(80, 88, 75, 25);
    ok_->SetCaption(QStringLiteral("OK"));
    cancel_ = new TButton(form_);
    cancel_->SetBounds(160, 88, 75, 25);
    cancel_->SetCaption(QStringLiteral("ｷｬﾝｾﾙ"));
    clicks_.clear();
    resultSeen_ = -1;
    for (TButton* button : {ok_, cancel_}) {
        button->OnClick = [this](TObject* sender) {
            auto* clicked = qobject_cast<TButton*>(sender);
            // On failure this leaves only the handler, not the test, but the test is still marked
            // as failed.
            QVERIFY(clicked);
            clicks_ << clicked->Caption();
            resultSeen_ = form_->ModalResult();
        };
    }
}

void TestButton::cleanup() {
    delete form_;
    form_ = nullptr;
}

void TestButton::modalResultEndsShowModal_data() {
    QTest::addColumn<int>("modalResult");
    QTest::newRow("mrOk") << mrOk;
    QTest::newRow("mrCancel") << mrCancel;
}

void TestButton::modalResultEndsShowModal() {
    QFETCH(int, modalResult);
    ok_->SetModalResult(modalResult);
    // ShowModal blocks, so the click has to be queued beforehand; it is delivered once the modal
    // loop runs.
    QTimer::singleShot(0, ok_, [this] { QTest::mouseClick(ok_, Qt::LeftButton); });
    // A button without a result leaves the loop alone: a second timer ends it if needed.
    QTimer::singleShot(2000, form_, [this] { form_->SetModalResult(99); });
    const int result = form_->ShowModal();
    QCOMPARE(result, modalResult);
    QCOMPARE(clicks_, QStringList{QStringLiteral("OK")});
    // The result is set before OnClick runs.
    QCOMPARE(resultSeen_, modalResult);
}

void TestButton::keys_data() {
    QTest::addColumn<bool>("okDefault");
    QTest::addColumn<bool>("cancelCancel");
    QTest::addColumn<int>("focus"); // 0 track bar, 1 OK, 2 cancel
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("want");
    const QString ok = QStringLiteral("OK");
    const QString cancel = QStringLiteral("ｷｬﾝｾﾙ");
    QTest::newRow("Enter, focus elsewhere: default")
        << true << false << 0 << int(Qt::Key_Return) << QStringList{ok};
    QTest::newRow("Enter, focus elsewhere, no default")
        << false << false << 0 << int(Qt::Key_Return) << QStringList{};
    // OK is the default button here, yet only the focused cancel button may report a click: focus
    // wins over default.
    QTest::newRow("Enter on a focused button clicks it")
        << true << false << 2 << int(Qt::Key_Return) << QStringList{cancel};
    QTest::newRow("Esc: cancel button")
        << false << true << 0 << int(Qt::Key_Escape) << QStringList{cancel};
    QTest::newRow("Esc without cancel button")
        << true << false << 1 << int(Qt::Key_Escape) << QStringList{};
    QTest::newRow("Space on focused button")
        << false << false << 1 << int(Qt::Key_Space) << QStringList{ok};
}

void TestButton::keys() {
    QFETCH(bool, okDefault);
    QFETCH(bool, cancelCancel);
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(QStringList, want);
    ok_->SetDefault(okDefault);
    cancel_->SetCancel(cancelCancel);
    QCOMPARE(ok_->Default(), okDefault);
    QCOMPARE(cancel_->Cancel(), cancelCancel);
    form_->Show();
    // A widget gets the keyboard focus only in an active window, so this wait must come before
    // setFocus is checked.
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QWidget* target = focus == 0 ? static_cast<QWidget*>(bar_) : focus == 1 ? ok_ : cancel_;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // The key goes to the window and not to `target`, so Qt routes it as it would a real key
    // press, and a button without the focus can still answer it.
    QTest::keyClick(form_->windowHandle(), Qt::Key(key));
    QTRY_COMPARE(clicks_, want);
}

void TestButton::tabOrder() {
    cancel_->SetTabOrder(0);
    bar_->SetTabOrder(1);
    ok_->SetTabOrder(2);
    QCOMPARE(cancel_->TabOrder(), 0);
    QCOMPARE(ok_->TabOrder(), 2);
    QCOMPARE(cancel_->nextInFocusChain(), bar_);
    QCOMPARE(bar_->nextInFocusChain(), ok_);

    // Reordering later moves the control within the chain; the stacking stays.
    const QObjectList stacking = form_->children();
    // The order so far is cancel, bar, OK. Moving OK to the front and then cancel to the end
    // leaves OK, bar, cancel.
    ok_->SetTabOrder(0);
    cancel_->SetTabOrder(2);
    QCOMPARE(ok_->nextInFocusChain(), bar_);
    QCOMPARE(bar_->nextInFocusChain(), cancel_);
    QCOMPARE(form_->children(), stacking);

    // The first in the order gets the focus when the window first shows.
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QVERIFY(ok_->isVisible() && bar_->isVisible() && cancel_->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), ok_);
    QTest::keyClick(form_->windowHandle(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), bar_);
}

void TestButton::exceptionGoesToErrorBox() {
    // Replaces the logging handler from init, so clicks_ stays empty in this test.
    ok_->OnClick = [](TObject*) {
        throw Exception(QStringLiteral("決定"));
    };
    // The watcher has to exist before the click, because the handler throws while the click is
    // being delivered.
    ErrorBoxWatcher watcher;
    QTest::mouseClick(ok_, Qt::LeftButton);
    QCOMPARE(watcher.Texts(), QStringList{TApplication::WithFullStop(QStringLiteral("決定"))});
}

void TestButton::accessibleName() {
    // The same interface is queried before and after the caption changes, so a name cached at
    // creation would fail the second comparison.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ok_);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("OK"));
    ok_->SetCaption(QStringLiteral("決定"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("決定"));
}

QMARU_TEST_MAIN(TestButton)
#include "tst_button.moc"
