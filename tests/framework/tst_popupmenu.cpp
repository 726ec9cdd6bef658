/*
 * Opens a real TPopupMenu and checks which handler runs, what the menu shows and where it appears.
 * Popup() blocks in a nested event loop until the menu closes, so a test first arms WhenOpen()
 * with a step that clicks, types or closes, then calls Popup(), and afterwards checks what the
 * step and the handlers recorded. init() builds the same six items each time, and the tests
 * address them by position.
 */
#include "ErrorBoxWatcher.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/TMenuItem.h"
#include "framework/TPopupMenu.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace {

// Runs `step` once the menu is open, from inside its nested loop; gives up after a bounded
// number of polls, closing whatever popup is open.
void WhenOpen(QMenu* menu, std::function<void()> step) {
    // The timer has no parent, so both branches that stop it also free it. deleteLater() is used
    // because the code runs inside the timer's own signal.
    auto* timer = new QTimer;
    // Captures of this lambda are const, so the count lives behind a shared pointer to survive
    // from one poll to the next. At 10 ms a poll, the limit of 500 is passed after about 5
    // seconds.
    auto polls = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, menu, step, polls] {
        if (menu->isVisible() && QApplication::activePopupWidget() == menu) {
            // Stopped before the step runs: the step may process events, and a timer still running
            // could then start it a second time.
            timer->stop();
            timer->deleteLater();
            step();
        } else if (++*polls > 500) {
            timer->stop();
            timer->deleteLater();
            // Closing the popup ends the nested loop, so Popup() returns and the test fails on its
            // checks instead of hanging.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    });
    timer->start();
}

} // namespace

class TestPopupMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemsInOrder();
    void chosenItemRunsAfterClose_data();
    void chosenItemRunsAfterClose();
    void itemWithoutHandlerOnlyCloses();
    void escapeRunsNothing();
    void rewrittenCaptionsShow();
    void placedAtPoint();
    void exceptionGoesToErrorBox();

private:
    TMenuItem* AddItem(const QString& caption, bool withHandler);

    std::unique_ptr<QObject> owner_;
    TPopupMenu* menu_ = nullptr;
    // Holds the items in the order they were added, so an index here is also the position in the
    // menu.
    std::vector<TMenuItem*> items_;
    QStringList ran_;
    // Written by the handlers from AddItem(): whether the menu was still showing while the handler
    // ran.
    bool menuVisibleInHandler_ = false;
    // Set by a test after Popup() returns; a handler that finds it true has run too late.
    bool popupReturned_ = false;
};

// Adds the item to both the menu and items_, which keeps their indexes equal. The handler captures
// the caption by value, so it records the caption given here even if the item is renamed later.
TMenuItem* TestPopupMenu::AddItem(const QString& caption, bool withHandler) {
    auto* item = new TMenuItem(owner_.get());
    item->SetCaption(caption);
    if (withHandler) {
        item->OnClick = [this, caption](TObject* sender) {
            // A failing QVERIFY returns from this lambda only; the test is marked as failed but
            // its body goes on.
            QVERIFY(qobject_cast<TMenuItem*>(sender));
            ran_ << caption;
            menuVisibleInHandler_ = menu_->Menu()->isVisible();
            QVERIFY(!popupReturned_);
        };
    }
    menu_->Add(item);
    items_.push_back(item);
    return item;
}

void TestPopupMenu::init() {
    owner_ = std::make_unique<QObject>();
    menu_ = new TPopupMenu(owner_.get());
    // Qt Test runs all test functions on one object, so whatever the previous test recorded must
    // be cleared here.
    items_.clear();
    ran_.clear();
    menuVisibleInHandler_ = false;
    popupReturned_ = false;
    // Positions the tests rely on: 0, 1 and 5 have handlers, 2 and 3 have none, and 4 is the
    // separator. A new item in between shifts the indexes used below.
    AddItem(QStringLiteral("再生"), true);
    AddItem(QStringLiteral("停止"), true);
    AddItem(QStringLiteral("Track"), false)->SetHint(QStringLiteral("曲番選択へ"));
    AddItem(QStringLiteral("Time"), false);
    AddItem(QStringLiteral("-"), false);
    AddItem(QStringLiteral("終了"), true);
}

void TestPopupMenu::cleanup() {
    owner_.reset();
}

void TestPopupMenu::itemsInOrder() {
    const QList<QAction*> actions = menu_->Menu()->actions();
    QCOMPARE(actions.size(), 6);
    QCOMPARE(menu_->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(actions[i], menu_->Items(i)->Action());
        QCOMPARE(actions[i]->isSeparator(), i == 4);
    }
    QCOMPARE(actions[0]->text(), QStringLiteral("再生"));
    QCOMPARE(actions[5]->text(), QStringLiteral("終了"));
    QCOMPARE(items_[4]->Caption(), QStringLiteral("-"));
    // The hint is kept but shown nowhere.
    QCOMPARE(items_[2]->Hint(), QStringLiteral("曲番選択へ"));
    QVERIFY(actions[2]->statusTip().isEmpty());
    QVERIFY(actions[2]->whatsThis().isEmpty());
    QVERIFY(actions[2]->shortcut().isEmpty());
}

void TestPopupMenu::chosenItemRunsAfterClose_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("first by mouse") << 0 << false;
    QTest::newRow("second by mouse") << 1 << false;
    QTest::newRow("last by mouse") << 5 << false;
    QTest::newRow("second by keys") << 1 << true;
}

void TestPopupMenu::chosenItemRunsAfterClose() {
    QFETCH(int, index);
    QFETCH(bool, byKeys);
    QMenu* menu = menu_->Menu();
    WhenOpen(menu, [menu, index, byKeys, this] {
        if (byKeys) {
            // Nothing is highlighted when the menu opens, so the first Down selects item 0 and
            // reaching `index` takes index + 1 presses: two for item 1.
            for (int i = 0; i <= index; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Worked out inside the step, when the open menu has been laid out; the result is in
            // the menu's own coordinates, as mouseClick() expects.
            const QPoint at = menu->actionGeometry(items_[std::size_t(index)]->Action()).center();
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        }
    });
    menu_->Popup(100, 100);
    // Set only now, so the check in the handler proves that it ran before Popup() returned.
    popupReturned_ = true;
    QVERIFY(!menu->isVisible());
    // Comparing the whole list catches a wrong item as well as a handler that ran twice.
    QCOMPARE(ran_, QStringList{items_[std::size_t(index)]->Caption()});
    QVERIFY(!menuVisibleInHandler_);
}

void TestPopupMenu::itemWithoutHandlerOnlyCloses() {
    QMenu* menu = menu_->Menu();
    WhenOpen(menu, [menu, this] {
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(items_[3]->Action()).center());
    });
    menu_->Popup(50, 50);
    QVERIFY(!menu->isVisible());
    QVERIFY(ran_.isEmpty());
}

void TestPopupMenu::escapeRunsNothing() {
    QMenu* menu = menu_->Menu();
    // Without this flag the test would also pass if the menu had never opened, since ran_ would be
    // empty then too.
    bool wasOpen = false;
    WhenOpen(menu, [menu, &wasOpen] {
        wasOpen = true;
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    menu_->Popup(50, 50);
    QVERIFY(wasOpen);
    QVERIFY(!menu->isVisible());
    QVERIFY(ran_.isEmpty());
}

void TestPopupMenu::rewrittenCaptionsShow() {
    QMenu* menu = menu_->Menu();
    // The second round reopens the same menu with another caption, which would expose text kept
    // from the first opening.
    for (const QString& figures : {QStringLiteral("3/12"), QStringLiteral("4/12")}) {
        items_[2]->SetCaption(QStringLiteral("Track=") + figures);
        items_[3]->SetCaption(QStringLiteral("Time=4:5/52:30"));
        QStringList shown;
        QStringList names;
        WhenOpen(menu, [menu, &shown, &names] {
            for (QAction* action : menu->actions())
                shown << action->text();
            // With no accessible interface the loop is skipped and `names` stays empty, so the
            // size check after Popup() fails instead of a null pointer being used.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; accessible && i < accessible->childCount(); ++i)
                names << accessible->child(i)->text(QAccessible::Name);
            menu->close();
        });
        menu_->Popup(50, 50);
        QCOMPARE(shown.at(2), QStringLiteral("Track=") + figures);
        QCOMPARE(shown.at(3), QStringLiteral("Time=4:5/52:30"));
        QCOMPARE(names.size(), 6);
        QCOMPARE(names.at(0), QStringLiteral("再生"));
        QCOMPARE(names.at(2), QStringLiteral("Track=") + figures);
        QCOMPARE(names.at(3), QStringLiteral("Time=4:5/52:30"));
    }
}

void TestPopupMenu::placedAtPoint() {
    QMenu* menu = menu_->Menu();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect placed;
    WhenOpen(menu, [menu, &placed] {
        // Read while the menu is open, before close() ends the nested loop.
        placed = menu->geometry();
        menu->close();
    });
    menu_->Popup(120, 80);
    QCOMPARE(placed.topLeft(), QPoint(120, 80));

    // At the screen's corner it is moved to stay on the screen.
    WhenOpen(menu, [menu, &placed] {
        placed = menu->geometry();
        menu->close();
    });
    // right() and bottom() are the last pixels inside the screen, so this point is still on it,
    // with 3 columns and 3 rows left for the menu.
    menu_->Popup(screen.right() - 2, screen.bottom() - 2);
    QVERIFY(!placed.isEmpty());
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(placed.x())
                                                     .arg(placed.y())
                                                     .arg(placed.width())
                                                     .arg(placed.height())));
}

void TestPopupMenu::exceptionGoesToErrorBox() {
    // Replaces the recording handler of item 0. It throws while Popup() is still running, and the
    // test expects Popup() to return normally with the message shown in a box.
    items_[0]->OnClick = [this](TObject*) {
        QVERIFY(!menu_->Menu()->isVisible());
        throw Exception(QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません"));
    };
    QMenu* menu = menu_->Menu();
    WhenOpen(menu, [menu, this] {
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(items_[0]->Action()).center());
    });
    // Must exist before Popup(), because the handler throws inside that call.
    ErrorBoxWatcher watcher;
    menu_->Popup(50, 50);
    QCOMPARE(watcher.Texts(),
             QStringList{TApplication::WithFullStop(QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません"))});
}

QMARU_TEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
