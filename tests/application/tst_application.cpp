#include "ErrorBoxWatcher.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/Strings.h"
#include "framework/TApplication.h"
#include "framework/TForm.h"
#include "framework/TTimer.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <limits>

namespace {

// A form whose construction can be made to fail, and which sees its global while constructed.
class ProbeForm : public TForm {
public:
    static inline bool failConstruction = false;
    static inline ProbeForm** global = nullptr;
    static inline bool sawItselfInGlobal = false;

    explicit ProbeForm(QWidget* owner)
        : TForm(owner) {
        sawItselfInGlobal = global && *global == this;
        if (failConstruction)
            throw EResNotFound(Strings::ResNotFound(QStringLiteral("ProbeForm")));
        SetClientSize(120, 80);
        SetBorderStyle(bsDialog);
    }
};

ProbeForm* Probe = nullptr;
ProbeForm* Broken = nullptr;

TForm* MakeDialog(const char* name) {
    auto* form = new TForm(nullptr);
    form->setObjectName(QLatin1String(name));
    form->SetBorderStyle(bsDialog);
    form->SetClientSize(100, 60);
    return form;
}

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data();
    void fullStopRule();
    void errorBoxShowsMessageUnderTitle();
    void errorBoxDisablesOtherWindows();
    void guardEndsHandlerAtTheRaisingStep_data();
    void guardEndsHandlerAtTheRaisingStep();
    void createFormSetsGlobalBeforeConstruction();
    void createFormResetsGlobalWhenConstructionFails();
    void timerIntervalSetAgain_data();
    void timerIntervalSetAgain();
    void timerErrorsDoNotPileUp();
    void showModalRunsNestedLoopWithTicks();
    void showModalRefusesVisibleWindow();
    void modalCloseRunsOnCloseAndErrorCancelsIt();
    void performRoutesThroughDispatchUnderGuard();
    void terminateEndsModalLoopWithoutCloseHandler();
};

void TestApplication::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("double-byte") << QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません")
                                 << QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.");
    QTest::newRow("half-width kana")
        << QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ") << QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ.");
    QTest::newRow("letter") << QStringLiteral("cannot open") << QStringLiteral("cannot open.");
    QTest::newRow("digit") << QStringLiteral("error 42") << QStringLiteral("error 42.");
    QTest::newRow("slash sorts above") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("colon") << QStringLiteral("a:") << QStringLiteral("a:.");
    QTest::newRow("full stop") << QStringLiteral("done.") << QStringLiteral("done.");
    QTest::newRow("parenthesis") << QStringLiteral("(x)") << QStringLiteral("(x)");
    QTest::newRow("exclamation") << QStringLiteral("stop!") << QStringLiteral("stop!");
    QTest::newRow("hyphen") << QStringLiteral("a -") << QStringLiteral("a -");
    QTest::newRow("comma") << QStringLiteral("a,") << QStringLiteral("a,");
    QTest::newRow("blank") << QStringLiteral("a ") << QStringLiteral("a ");
    QTest::newRow("empty") << QString() << QString();
}

void TestApplication::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::WithFullStop(message), shown);
}

void TestApplication::errorBoxShowsMessageUnderTitle() {
    ErrorBoxWatcher watcher;
    Application->ShowException(EMCIDeviceError(Strings::NoMCIDevice()));
    QCOMPARE(watcher.Count(), 1);
    const ErrorBoxWatcher::Box& box = watcher.Boxes().front();
    QCOMPARE(box.title, QStringLiteral("Ｑ丸"));
    QCOMPARE(box.text, QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません."));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.buttons, int(QMessageBox::Ok));
    QVERIFY(!ErrorBoxWatcher::Visible());
}

void TestApplication::errorBoxDisablesOtherWindows() {
    std::unique_ptr<TForm> first(MakeDialog("first"));
    std::unique_ptr<TForm> second(MakeDialog("second"));
    first->Show();
    second->Show();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    second->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), second.get());

    ErrorBoxWatcher watcher;
    Application->ShowException(Exception(QStringLiteral("boom")));

    QCOMPARE(watcher.Count(), 1);
    QStringList disabled = watcher.Boxes().front().disabledWindows;
    disabled.sort();
    QCOMPARE(disabled, (QStringList{"first", "second"}));
    // It belongs to the window the user was at.
    QCOMPARE(watcher.Boxes().front().owner, QStringLiteral("second"));
    QVERIFY(first->isEnabled());
    QVERIFY(second->isEnabled());
    QTRY_COMPARE(QApplication::activeWindow(), second.get());
}

void TestApplication::guardEndsHandlerAtTheRaisingStep_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Exception") << 0 << QStringList{QStringLiteral("ﾌｧｲﾙ skin.bmp は開けません.")};
    QTest::newRow("subclass") << 1 << QStringList{QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.")};
    QTest::newRow("silent abort") << 2 << QStringList{};
}

void TestApplication::guardEndsHandlerAtTheRaisingStep() {
    QFETCH(int, kind);
    QFETCH(QStringList, boxes);
    ErrorBoxWatcher watcher;
    int steps = 0;
    Application->Guard([&] {
        ++steps;
        if (kind == 0)
            throw EFOpenError(Strings::FOpenError(QStringLiteral("skin.bmp")));
        if (kind == 1)
            throw EInvalidGraphic(Strings::InvalidBitmap());
        throw EAbort();
        ++steps;
    });
    QCOMPARE(steps, 1);
    QCOMPARE(watcher.Texts(), boxes);
}

void TestApplication::createFormSetsGlobalBeforeConstruction() {
    ProbeForm::global = &Probe;
    ProbeForm::failConstruction = false;
    ProbeForm::sawItselfInGlobal = false;
    Application->CreateForm(Probe);
    QVERIFY(Probe);
    QVERIFY(ProbeForm::sawItselfInGlobal);
    QVERIFY(Application->Forms().back() == Probe);
    QVERIFY(!Probe->isVisible());
    // The first form created becomes the main form.
    QCOMPARE(Application->MainForm(), Application->Forms().front());
}

void TestApplication::createFormResetsGlobalWhenConstructionFails() {
    ProbeForm::global = &Broken;
    ProbeForm::failConstruction = true;
    ProbeForm::sawItselfInGlobal = false;
    const auto formsBefore = Application->Forms().size();
    QString message;
    try {
        Application->CreateForm(Broken);
    } catch (const Exception& error) {
        message = error.Message();
    }
    ProbeForm::failConstruction = false;
    QVERIFY(ProbeForm::sawItselfInGlobal);
    QCOMPARE(message, QStringLiteral("ProbeForm ﾘｿｰｽが見つかりません"));
    QVERIFY(Broken == nullptr);
    QCOMPARE(Application->Forms().size(), formsBefore);
}

void TestApplication::timerIntervalSetAgain_data() {
    QTest::addColumn<int>("firstInterval");
    QTest::addColumn<qint64>("notBefore");
    QTest::addColumn<qint64>("before");
    // The interval is set to 400 ms at 200 ms.
    // The running period goes on: the tick is due 400 ms after the start, not 600.
    QTest::newRow("same interval keeps period") << 400 << qint64(0) << qint64(560);
    // A whole new interval from the change: at 600 ms, not at 300.
    QTest::newRow("new interval starts fresh period")
        << 300 << qint64(575) << std::numeric_limits<qint64>::max();
}

void TestApplication::timerIntervalSetAgain() {
    QFETCH(int, firstInterval);
    QFETCH(qint64, notBefore);
    QFETCH(qint64, before);
    TTimer timer(nullptr);
    timer.SetInterval(firstInterval);
    QElapsedTimer clock;
    clock.start();
    qint64 tickedAt = -1;
    timer.OnTimer = [&](TObject*) {
        if (tickedAt < 0)
            tickedAt = clock.elapsed();
    };
    QTimer::singleShot(200, [&] { timer.SetInterval(400); });
    QTRY_VERIFY_WITH_TIMEOUT(tickedAt >= 0, 2000);
    QVERIFY2(tickedAt >= notBefore && tickedAt < before, qPrintable(QString::number(tickedAt)));
}

void TestApplication::timerErrorsDoNotPileUp() {
    ErrorBoxWatcher watcher(false);
    TTimer timer(nullptr);
    timer.SetInterval(30);
    int ticks = 0;
    QString failWith = Strings::NoMCIDevice();
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        if (!failWith.isEmpty())
            throw EMCIDeviceError(failWith);
    };
    int ticksWhileUp = -1;
    bool periodsPassed = false;
    watcher.OnShown([&](QMessageBox* box) {
        // Ten periods with the first report still up, as a timer of the same period counts them
        // in the box's loop: no further tick runs.
        int periods = 0;
        QTimer reference;
        QObject::connect(&reference, &QTimer::timeout, [&] { ++periods; });
        reference.start(30);
        periodsPassed = QTest::qWaitFor([&] { return periods >= 10; }, 5000);
        if (ticksWhileUp < 0)
            ticksWhileUp = ticks;
        box->button(QMessageBox::Ok)->click();
    });
    QTRY_COMPARE(watcher.Count(), 1);
    QVERIFY2(periodsPassed, "the box's loop ran no timers");
    // Dismissed, the same failure goes on tick after tick without a box of its own.
    const int ticksAfterFirst = ticks;
    QTRY_VERIFY(ticks >= ticksAfterFirst + 10);
    QCOMPARE(ticksWhileUp, 1);
    QCOMPARE(watcher.Count(), 1);

    failWith = QStringLiteral("another failure");
    QTRY_COMPARE(watcher.Count(), 2);
    failWith.clear();
    const int ticksBeforeSuccess = ticks;
    QTRY_VERIFY(ticks > ticksBeforeSuccess);
    failWith = QStringLiteral("another failure");
    QTRY_COMPARE(watcher.Count(), 3);
    timer.SetEnabled(false);
    QCOMPARE(watcher.Texts(),
             (QStringList{QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません."),
                          QStringLiteral("another failure."), QStringLiteral("another failure.")}));
}

void TestApplication::showModalRunsNestedLoopWithTicks() {
    std::unique_ptr<TForm> other(MakeDialog("other"));
    other->Show();
    std::unique_ptr<TForm> dialog(MakeDialog("dialog"));
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    bool otherDisabled = false;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        otherDisabled = !other->isEnabled();
        if (ticks == 5)
            dialog->SetModalResult(mrOk);
    };
    const int result = dialog->ShowModal();
    QCOMPARE(result, mrOk);
    QCOMPARE(ticks, 5);
    QVERIFY(otherDisabled);
    QVERIFY(other->isEnabled());
    QVERIFY(!dialog->isVisible());
}

void TestApplication::showModalRefusesVisibleWindow() {
    std::unique_ptr<TForm> dialog(MakeDialog("dialog"));
    dialog->Show();
    QString message;
    try {
        dialog->ShowModal();
    } catch (const EInvalidOperation& error) {
        message = error.Message();
    }
    QCOMPARE(message, QStringLiteral("表示されているｳｨﾝﾄﾞｳをﾓｰﾀﾞﾙにすることはできません"));
    QVERIFY(dialog->isVisible());
}

void TestApplication::modalCloseRunsOnCloseAndErrorCancelsIt() {
    ErrorBoxWatcher watcher;
    std::unique_ptr<TForm> dialog(MakeDialog("dialog"));
    int closes = 0;
    dialog->OnClose = [&](TObject*, TCloseAction&) {
        if (++closes == 1)
            throw Exception(QStringLiteral("not now"));
    };
    // The first close request fails and the dialog stays; the second closes it.
    QTimer::singleShot(50, [&] { dialog->Close(); });
    QTimer::singleShot(250, [&] {
        QVERIFY(dialog->isVisible());
        dialog->close(); // the close box
    });
    const int result = dialog->ShowModal();
    QCOMPARE(result, mrCancel);
    QCOMPARE(closes, 2);
    QCOMPARE(watcher.Texts(), QStringList{QStringLiteral("not now.")});
}

void TestApplication::performRoutesThroughDispatchUnderGuard() {
    struct Receiver : TForm {
        Receiver()
            : TForm(nullptr) {}
        QList<std::intptr_t> seen;
        void Dispatch(TMessage& message) override {
            seen << message.LParam;
            if (message.LParam == WM_RBUTTONDOWN)
                throw EMCIDeviceError(Strings::NoMCIDevice());
        }
    } receiver;
    ErrorBoxWatcher watcher;
    receiver.Perform(WM_USER + 1, 100, WM_LBUTTONDOWN);
    receiver.Perform(WM_USER + 1, 100, WM_RBUTTONDOWN);
    QCOMPARE(receiver.seen, (QList<std::intptr_t>{WM_LBUTTONDOWN, WM_RBUTTONDOWN}));
    QCOMPARE(watcher.Texts(), QStringList{QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.")});
}

void TestApplication::terminateEndsModalLoopWithoutCloseHandler() {
    std::unique_ptr<TForm> dialog(MakeDialog("dialog"));
    int closes = 0;
    dialog->OnClose = [&](TObject*, TCloseAction&) {
        ++closes;
    };
    QTimer::singleShot(50, [] { Application->Terminate(); });
    const int result = dialog->ShowModal();
    QCOMPARE(result, mrCancel);
    QCOMPARE(closes, 0);
    QVERIFY(Application->Terminated());
}

QMARU_TEST_MAIN(TestApplication)
#include "tst_application.moc"
