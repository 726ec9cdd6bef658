// The tray icon embedded in a real XEmbed tray host (trayer), clicked for real with xdotool:
// the test program is the player, on a generated twelve-track disc.

#include "ErrorBoxWatcher.h"
#include "MenuCatcher.h"
#include "PlayerStartUp.h"
#include "Settle.h"
#include "TestMain.h"
#include "TickCounter.h"
#include "ToneProbe.h"
#include "TrayIconWindow.h"
#include "TwelveTrackDisc.h"
#include "X11Query.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"
#include "mci/TimeFormat.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using mci::TmsfSecond;
using mci::TmsfTrack;
using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

// The fixed captions above and below the two figure lines. The tests compare the menu with the
// whole list, so the order here counts, and "-" is the separator.
const QStringList kStoredCaptionsBefore = {"再生", "停止", "次曲→", "前曲←"};
const QStringList kStoredCaptionsAfter = {"取り出し", "-", "Ver.", "終了"};

// Puts the two computed captions between the fixed ones: 4 + 2 + 4 gives ten entries, with the
// track at index 4 and the time at index 5.
QStringList MenuAsShown(const QString& track, const QString& time) {
    return kStoredCaptionsBefore + QStringList{track, time} + kStoredCaptionsAfter;
}

// The embedded icon's own X window: Qt's tray widget, a top-level widget of the program.
QList<QSystemTrayIcon::ActivationReason> Reasons(const QSignalSpy& spy) {
    // The spy holds one argument list per emission, oldest first, and the reason is the signal's
    // first argument. The result therefore keeps the order of the clicks, which lets a double
    // click be compared as Trigger followed by DoubleClick.
    QList<QSystemTrayIcon::ActivationReason> reasons;
    for (const QList<QVariant>& arguments : spy)
        reasons << arguments.at(0).value<QSystemTrayIcon::ActivationReason>();
    return reasons;
}

// Records the player's state at the moment its window is shown.
class ShowWatcher : public QObject {
public:
    // The form is borrowed, not owned, and must outlive its use here. Only shows after
    // construction are counted, so a test hides the window first and creates the watcher
    // afterwards.
    explicit ShowWatcher(TForm1* form)
        : form_(form) {
        form->installEventFilter(this);
    }
    int Shows() const { return shows_; }
    // Stays -1 until the form has been shown; after several shows it holds the value from the last
    // one.
    int IntervalAtShow() const { return interval_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before the form does, so the interval read here is the one
        // already set when the show began. Code that showed the window first and set the interval
        // afterwards would still leave the hidden interval at this point.
        if (watched == form_ && event->type() == QEvent::Show) {
            ++shows_;
            interval_ = form_->Timer->Interval();
        }
        // Watching only: false lets the event go on to the form as usual.
        return false;
    }

private:
    TForm1* form_;
    int shows_ = 0;
    int interval_ = -1;
};

// The player states a menu test can start from. The data tables name one per row and Prepare()
// brings it about.
enum class Before { AtTrack3, StoppedInTrack7, AtTrack10, PlayingTrack3 };

} // namespace

// Lets a test table carry the enum in a column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Before)

class TestTrayXEmbed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every data row, not just once per test function, so
    // each row starts from the same state.
    void init();
    void cleanup();

    void iconSitsInTheTray();
    void rightPressShowsTheFiguresAtTheCursor_data();
    void rightPressShowsTheFiguresAtTheCursor();
    void chosenCommandRunsAfterTheMenuHasClosed_data();
    void chosenCommandRunsAfterTheMenuHasClosed();
    void leftPressShowsTheHiddenWindow();
    void leftPressBringsTheShownWindowToTheFront();
    void otherClicksDoNothing_data();
    void otherClicksDoNothing();
    void otherMessagesDoNothing_data();
    void otherMessagesDoNothing();
    void rightPressWithoutDeviceReportsOnce();

private:
    // Asked anew for each click rather than stored, since the tray host decides where the icon
    // sits. The point is in screen coordinates, as xdotool needs it.
    QPoint IconCentre() const { return icon_->geometry().center(); }
    bool ClickIcon(int button, int repeat = 1);
    void Prepare(Before before);
    void HideWindow();

    DiscImage disc_{TwelveTrackDisc()};
    QTemporaryDir folder_;
    // The icon is found among the form's children, so it is not this test's to delete; the pointer
    // turns null if the icon goes away.
    QPointer<QSystemTrayIcon> icon_;
    std::unique_ptr<ToneProbe> probe_;
    std::unique_ptr<TickCounter> ticks_;
    // Made anew in init() and dropped in cleanup(), so the Opened() and Closed() counts a test
    // reads are its own.
    std::unique_ptr<MenuCatcher> menu_;
};

void TestTrayXEmbed::initTestCase() {
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
    QVERIFY2(!qEnvironmentVariableIsEmpty("QMARU_TEST_TRAYER_PID"), "needs the rig's tray host");
    probe_ = std::make_unique<ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
    StartPlayerOn(folder_.path(), disc_.cuePath());
    // A failed check inside a helper returns from the helper alone. Without this question the code
    // below would go on to use a form that may not have been created.
    if (QTest::currentTestFailed())
        return;

    icon_ = Form1->findChild<QSystemTrayIcon*>();
    QVERIFY(icon_);
    // Clickable once the tray host has embedded it and given it its place.
    QTRY_VERIFY_WITH_TIMEOUT(!icon_->geometry().isEmpty() && icon_->geometry().top() >= 0, 10000);
    // Needs the form's timer, so it can only be made once the player has started.
    ticks_ = std::make_unique<TickCounter>(Form1->Timer);
}

void TestTrayXEmbed::init() {
    menu_ = std::make_unique<MenuCatcher>(Form1->PopupMenu1->Menu());
    // A test may end with the window hidden, and the button click below needs it shown.
    if (!Form1->Visible())
        Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
    QCOMPARE(Form1->PlayFlag, 0);
    // As a TMSF value, the number 3 has track 3 in its lowest byte and zero minutes, seconds and
    // frames, so this is the very start of track 3.
    Form1->MediaPlayer1->SetPosition(3);
    QCOMPARE(TmsfTrack(Form1->MediaPlayer1->Position()), 3u);
    // Waits for the last tone to die away, so that a tone heard later comes from the test's own
    // commands.
    QVERIFY(probe_->waitForSilence(3000));
}

void TestTrayXEmbed::cleanup() {
    menu_.reset();
    // An ID of 0 means no device is open, which is how the test without a device leaves it. The
    // reopening stands here rather than in that test because cleanup() also runs after a failure,
    // and the next init() needs a working player.
    if (Form1->MediaPlayer1->DeviceID() == 0)
        Form1->MediaPlayer1->Open();
    Form1->Timer->SetInterval(TForm1::kShownTickMs);
    Form1->Timer->SetEnabled(true);
}

bool TestTrayXEmbed::ClickIcon(int button, int repeat) {
    // True says only that xdotool did its work. The program gets the click through its event loop,
    // so callers wait for the effect with the QTRY macros.
    return xdotool::Run(xdotool::ClickAt(IconCentre(), button, repeat));
}

void TestTrayXEmbed::HideWindow() {
    // Goes through the form's own button, so the timer changes to its hidden interval as it does
    // for a user.
    QTest::mouseClick(Form1->SpeedButton_Hide, Qt::LeftButton);
    QTRY_VERIFY(!Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kHiddenTickMs);
}

void TestTrayXEmbed::Prepare(Before before) {
    TMediaPlayer* player = Form1->MediaPlayer1;
    switch (before) {
    case Before::AtTrack3:
        player->SetPosition(3);
        break;
    case Before::AtTrack10:
        player->SetPosition(10);
        break;
    case Before::StoppedInTrack7:
        player->SetPosition(7);
        QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
        QVERIFY(probe_->waitForTrack(7, 5000));
        // Waits until the position is at least a second into the track, so that the stop happens
        // inside it and not at its start. The expected "6:2" is the length of the track, whatever
        // has been played of it.
        QTRY_VERIFY_WITH_TIMEOUT(TmsfSecond(player->Position()) >= 1, 5000);
        QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
        QVERIFY(probe_->waitForSilence(3000));
        // Stopping must not move the player off the track, or the menu would show another track's
        // figures.
        QCOMPARE(TmsfTrack(player->Position()), 7u);
        break;
    case Before::PlayingTrack3:
        player->SetPosition(3);
        QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
        QVERIFY(probe_->waitForTrack(3, 5000));
        break;
    }
}

void TestTrayXEmbed::iconSitsInTheTray() {
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(icon_->isVisible());
    QCOMPARE(icon_->toolTip(), QStringLiteral("Ｑ丸"));
    QVERIFY(!icon_->icon().isNull());
    QCOMPARE(icon_->icon().pixmap(32, 32).toImage(), Application->Icon().pixmap(32, 32).toImage());

    // Embedded in trayer's window, and placed inside it.
    QWidget* widget = TrayIconWindow();
    QVERIFY(widget);
    const WId trayer = x11query::TrayerHolding(widget->winId());
    QVERIFY(trayer != 0);
    // Compares Qt's idea of the icon's place with the X server's. Every click in this test is
    // aimed by Qt's geometry, so the two have to agree.
    QVERIFY(x11query::Geometry(trayer).contains(icon_->geometry()));
    QCOMPARE(x11query::Geometry(widget->winId()), icon_->geometry());
}

void TestTrayXEmbed::rightPressShowsTheFiguresAtTheCursor_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("chooseTrack");
    // Numbers are written as they are: no leading zeros, so 4 min 5 s reads "4:5".
    QTest::newRow("track 3 of 12, 4:05 of 52:30; choosing Track")
        << Before::AtTrack3 << "Track=3/12"
        << "Time=4:5/52:30" << true;
    // The one row that starts from a position inside a track, so it also shows that opening the
    // menu does not throw the position back to the track's start.
    QTest::newRow("stopped inside track 7 (6:02); choosing Time")
        << Before::StoppedInTrack7 << "Track=7/12"
        << "Time=6:2/52:30" << false;
    QTest::newRow("track 10, two digits; choosing Track") << Before::AtTrack10 << "Track=10/12"
                                                          << "Time=4:10/52:30" << true;
}

void TestTrayXEmbed::rightPressShowsTheFiguresAtTheCursor() {
    QFETCH(Before, before);
    QFETCH(QString, track);
    QFETCH(QString, time);
    QFETCH(bool, chooseTrack);
    Prepare(before);
    TMediaPlayer* player = Form1->MediaPlayer1;
    // The full position, time within the track included, so that a jump inside the same track
    // would be noticed as well.
    const std::uint32_t position = player->Position();

    ErrorBoxWatcher boxes;
    // Set before the press, because the menu opens in answer to it.
    menu_->SetChoice(chooseTrack ? track : time);
    const QPoint pressedAt = IconCentre();
    QVERIFY(ClickIcon(3));
    // Waits for the closing, not the opening: by then the captions, the cursor and the counts
    // checked below have been recorded.
    QTRY_COMPARE(menu_->Closed(), 1);
    QVERIFY(!menu_->TimedOut());
    QVERIFY(!menu_->ChoiceMissing());
    QCOMPARE(menu_->Opened(), 1);

    QCOMPARE(menu_->Captions(), MenuAsShown(track, time));
    QCOMPARE(Form1->Menu_Track->Caption(), track);
    QCOMPARE(Form1->Menu_Time->Caption(), time);

    // Opened at the cursor, where the icon was pressed; shifted only to stay on screen.
    QCOMPARE(menu_->Cursor(), pressedAt);
    QVERIFY2(menu_->PlacementProblem().isEmpty(), qPrintable(menu_->PlacementProblem()));

    // Track and Time only close the menu: nothing has come of the clicks once they and what
    // they queued have been handled.
    QVERIFY(settle::InputAndQueuedWork());
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(player->Mode(), mpStopped);
    QCOMPARE(player->Position(), position);
    QCOMPARE(Form1->PlayFlag, 0);
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form_TrackSelect->isVisible());
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(probe_->silent(300));
}

void TestTrayXEmbed::chosenCommandRunsAfterTheMenuHasClosed_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("item");
    // The number of the track whose tone must follow, or 0 for silence.
    QTest::addColumn<int>("heard");
    QTest::addColumn<int>("playFlag");
    QTest::newRow("再生 on track 3: track 3 plays") << Before::AtTrack3 << "再生" << 3 << 1;
    QTest::newRow("次曲→ while track 3 plays: track 4")
        << Before::PlayingTrack3 << "次曲→" << 4 << 1;
    QTest::newRow("停止 while track 3 plays: silence") << Before::PlayingTrack3 << "停止" << 0 << 0;
}

void TestTrayXEmbed::chosenCommandRunsAfterTheMenuHasClosed() {
    QFETCH(Before, before);
    QFETCH(QString, item);
    QFETCH(int, heard);
    QFETCH(int, playFlag);
    Prepare(before);
    TMediaPlayer* player = Form1->MediaPlayer1;
    const int flagBefore = Form1->PlayFlag;
    const TMPModes modeBefore = player->Mode();

    // While the menu closes, nothing of the command has happened yet.
    int flagAtClose = -1;
    // These starting values match no row: the flag before is 0 or 1, the mode stopped or playing,
    // and the track 3. If the callback never ran, the comparisons below would fail.
    TMPModes modeAtClose = mpNotReady;
    unsigned trackAtClose = 0;
    menu_->OnHide([&] {
        // For 再生 on a stopped player the flag must still be 0 here and becomes 1 only later; a
        // command run from inside the open menu would already show 1.
        flagAtClose = Form1->PlayFlag;
        modeAtClose = player->Mode();
        trackAtClose = TmsfTrack(player->Position());
    });
    ErrorBoxWatcher boxes;
    menu_->SetChoice(item);
    QVERIFY(ClickIcon(3));
    QTRY_COMPARE(menu_->Closed(), 1);
    QVERIFY(!menu_->TimedOut());
    QVERIFY(!menu_->ChoiceMissing());
    QCOMPARE(flagAtClose, flagBefore);
    QCOMPARE(modeAtClose, modeBefore);
    // Every row starts on track 3, so even 次曲→ must still find it there when the menu closes.
    QCOMPARE(trackAtClose, 3u);

    // The sound is waited for first, as proof that the command has run; the flag and the mode can
    // then be compared without waiting.
    if (heard == 0)
        QVERIFY(probe_->waitForSilence(3000));
    else
        QVERIFY(probe_->waitForTrack(heard, 5000));
    QCOMPARE(Form1->PlayFlag, playFlag);
    QCOMPARE(player->Mode(), heard == 0 ? mpStopped : mpPlaying);
    QCOMPARE(boxes.Count(), 0);
}

void TestTrayXEmbed::leftPressShowsTheHiddenWindow() {
    HideWindow();
    // Withdrawn by the window manager before the press shows it again.
    QTRY_VERIFY(x11query::WmState(Form1->winId()) != QLatin1String("Normal"));
    ShowWatcher shows(Form1);
    QSignalSpy activations(icon_.data(), &QSystemTrayIcon::activated);
    // Drops the ticks counted so far, so that those awaited below all come after the click.
    ticks_->Reset();

    QVERIFY(ClickIcon(1));
    QTRY_VERIFY(Form1->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The interval is set first, then the window is shown.
    QCOMPARE(shows.Shows(), 1);
    QCOMPARE(shows.IntervalAtShow(), TForm1::kShownTickMs);
    QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
    // Ticks come again at the short interval: several within a few seconds, where the hidden
    // window's interval would give none.
    QTRY_VERIFY_WITH_TIMEOUT(ticks_->Ticks() >= 4, 5000);
    qInfo("first tick %lld ms after the click started", ticks_->FirstTickAfterMs());
    // A click is a press and a release; only the press reaches the program.
    QCOMPARE(Reasons(activations), QList{QSystemTrayIcon::Trigger});
    QCOMPARE(menu_->Opened(), 0);
}

void TestTrayXEmbed::leftPressBringsTheShownWindowToTheFront() {
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    // Starts 20 pixels up and left of the form, so the two overlap and their stacking matters.
    // With the form at (100, 100), the cover begins at (80, 80).
    cover.setGeometry(QRect(Form1->geometry().topLeft() - QPoint(20, 20), QSize(400, 300)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.raise();
    cover.activateWindow();
    const auto above = [](QWidget* top, QWidget* bottom) {
        const QList<WId> stack = x11query::ClientStacking();
        // The list runs from the bottom window to the top one, and indexOf() gives -1 for a window
        // not in it. A missing top window can never pass, but a missing bottom one would seem to
        // lie below everything, hence the second condition.
        return stack.indexOf(top->winId()) > stack.indexOf(bottom->winId()) &&
               stack.contains(bottom->winId());
    };
    QTRY_VERIFY(above(&cover, Form1));
    QTRY_COMPARE(QApplication::activeWindow(), &cover);

    QVERIFY(ClickIcon(1));
    QTRY_VERIFY(above(Form1, &cover));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
    QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
    QCOMPARE(menu_->Opened(), 0);
}

void TestTrayXEmbed::otherClicksDoNothing_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QList<QSystemTrayIcon::ActivationReason>>("reasons");
    QTest::newRow("middle click") << 2 << 1 << QList{QSystemTrayIcon::MiddleClick};
    // The first press of a double click is a left press and shows the window; the test hides
    // it again at once, so a second press acting as a left press would show.
    QTest::newRow("double click: its second press")
        << 1 << 2 << QList{QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick};
    // Button 0 stands for no click at all: the test then only moves the pointer.
    QTest::newRow("pointer moving over the icon")
        << 0 << 0 << QList<QSystemTrayIcon::ActivationReason>();
}

void TestTrayXEmbed::otherClicksDoNothing() {
    QFETCH(int, button);
    QFETCH(int, repeat);
    QFETCH(QList<QSystemTrayIcon::ActivationReason>, reasons);
    HideWindow();
    const std::uint32_t position = Form1->MediaPlayer1->Position();
    const QString track = Form1->Menu_Track->Caption();
    const QString time = Form1->Menu_Time->Caption();

    bool shownByFirstPress = false;
    int intervalAfterFirstPress = -1;
    // Posted after the icon's own message to the window, so this runs once the press was
    // handled.
    const auto connection = connect(icon_.data(), &QSystemTrayIcon::activated, this,
                                    [&](QSystemTrayIcon::ActivationReason reason) {
                                        // Only the first press is undone. If the second press of a
                                        // double click showed the window, nothing here would hide
                                        // it again and the checks at the end would fail.
                                        if (reason != QSystemTrayIcon::Trigger)
                                            return;
                                        QMetaObject::invokeMethod(
                                            this,
                                            [&] {
                                                // Both values are read before the window is hidden
                                                // again, since the next lines overwrite them.
                                                shownByFirstPress = Form1->isVisible();
                                                intervalAfterFirstPress = Form1->Timer->Interval();
                                                Form1->Hide();
                                                Form1->Timer->SetInterval(TForm1::kHiddenTickMs);
                                            },
                                            Qt::QueuedConnection);
                                    });
    QSignalSpy activations(icon_.data(), &QSystemTrayIcon::activated);
    ErrorBoxWatcher boxes;

    if (button == 0) {
        const QRect icon = icon_->geometry();
        // Two pixels in from opposite corners, with the centre between them and at the end, so
        // each step really moves the pointer. For a 24 x 24 icon at (0, 0) these are (2, 2), (11,
        // 11), (21, 21) and (11, 11).
        for (const QPoint& at : {icon.topLeft() + QPoint(2, 2), icon.center(),
                                 icon.bottomRight() - QPoint(2, 2), icon.center()}) {
            QVERIFY(xdotool::Run(xdotool::MoveTo(at)));
            // Waits for the pointer to arrive before sending it on, so that no point is skipped.
            QTRY_COMPARE(QCursor::pos(), at);
        }
    } else {
        QVERIFY(ClickIcon(button, repeat));
    }
    // When no activation is expected this passes at once, so it is the settling below that gives
    // an unwanted one time to turn up.
    QTRY_COMPARE(Reasons(activations).size(), reasons.size());
    // No more to come once the clicks and what they queued have been handled.
    QVERIFY(settle::InputAndQueuedWork());
    disconnect(connection);

    QCOMPARE(Reasons(activations), reasons);
    // Shows that the first press did act, so the hidden window found below is due to the handler
    // above and not to a press that was lost.
    if (reasons.contains(QSystemTrayIcon::Trigger)) {
        QVERIFY(shownByFirstPress);
        QCOMPARE(intervalAfterFirstPress, TForm1::kShownTickMs);
    }
    QVERIFY(!Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kHiddenTickMs);
    QCOMPARE(menu_->Opened(), 0);
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(Form1->Menu_Track->Caption(), track);
    QCOMPARE(Form1->Menu_Time->Caption(), time);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(Form1->MediaPlayer1->Position(), position);
    QCOMPARE(Form1->PlayFlag, 0);
}

void TestTrayXEmbed::otherMessagesDoNothing_data() {
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<unsigned>("mouse");
    QTest::newRow("mouse move") << WM_TRAYICON << WM_MOUSEMOVE;
    QTest::newRow("left release") << WM_TRAYICON << WM_LBUTTONUP;
    QTest::newRow("left double click") << WM_TRAYICON << WM_LBUTTONDBLCLK;
    QTest::newRow("right release") << WM_TRAYICON << WM_RBUTTONUP;
    QTest::newRow("right double click") << WM_TRAYICON << WM_RBUTTONDBLCLK;
    QTest::newRow("middle press") << WM_TRAYICON << WM_MBUTTONDOWN;
    QTest::newRow("middle release") << WM_TRAYICON << WM_MBUTTONUP;
    // Only the tray message goes to the handler, whatever it carries.
    QTest::newRow("another message with a left press") << WM_TRAYICON + 1 << WM_LBUTTONDOWN;
    QTest::newRow("another message with a right press") << WM_USER << WM_RBUTTONDOWN;
}

void TestTrayXEmbed::otherMessagesDoNothing() {
    QFETCH(unsigned, message);
    QFETCH(unsigned, mouse);
    HideWindow();
    const QString track = Form1->Menu_Track->Caption();
    ErrorBoxWatcher boxes;

    // Hands the message straight to the form, with the icon's ID and the mouse message as its
    // parameters. No tray host takes part, so messages that a real click would not deliver can be
    // tried too.
    Form1->Perform(message, TRAYICON_ID, mouse);
    QVERIFY(settle::QueuedWork());

    QVERIFY(!Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kHiddenTickMs);
    QCOMPARE(menu_->Opened(), 0);
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(Form1->Menu_Track->Caption(), track);
}

void TestTrayXEmbed::rightPressWithoutDeviceReportsOnce() {
    // Figures from a press with the device open, to see that they stay.
    menu_->SetChoice(QStringLiteral("Track=3/12"));
    QVERIFY(ClickIcon(3));
    QTRY_COMPARE(menu_->Closed(), 1);
    QVERIFY(!menu_->ChoiceMissing());

    // Without a device every tick reports too; with the timer off, each box is a press's.
    Form1->Timer->SetEnabled(false);
    // Closing the device leaves the captions of the first press in the menu, which the loop below
    // compares after each box.
    Form1->MediaPlayer1->Close();
    QCOMPARE(Form1->MediaPlayer1->DeviceID(), 0u);
    ErrorBoxWatcher boxes;
    // Not valid until first started, so the first press goes out without waiting.
    QElapsedTimer sincePress;
    for (int press = 1; press <= 2; ++press) {
        // Two presses, not a double click: this waits out the double-click interval, measuring
        // time on purpose.
        if (sincePress.isValid())
            QTest::qWait(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval() +
                                         100 - int(sincePress.elapsed())));
        // Started just before the click, so the wait covers the time from press to press. With a
        // double-click interval of 400 ms and 150 ms already gone, the next round waits 400 + 100
        // - 150 = 350 ms; after 500 ms or more it does not wait.
        sincePress.start();
        QVERIFY(ClickIcon(3));
        QTRY_COMPARE(boxes.Count(), press);
        // One box: no other comes once the click and what it queued have been handled.
        QVERIFY(settle::InputAndQueuedWork());
        QCOMPARE(boxes.Count(), press);
        // Still the one opening from before the device was closed: the box comes instead of the
        // menu.
        QCOMPARE(menu_->Opened(), 1);
        QCOMPARE(Form1->Menu_Track->Caption(), QStringLiteral("Track=3/12"));
        QCOMPARE(Form1->Menu_Time->Caption(), QStringLiteral("Time=4:5/52:30"));
    }
    QCOMPARE(boxes.Texts(), QStringList(2, QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.")));
    QCOMPARE(boxes.Titles(), QStringList(2, QStringLiteral("Ｑ丸")));

    // The left press needs no device.
    HideWindow();
    QVERIFY(ClickIcon(1));
    QTRY_VERIFY(Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
    // Still the two boxes from the right presses: showing the window added none.
    QCOMPARE(boxes.Count(), 2);
}

QMARU_TEST_MAIN(TestTrayXEmbed)
#include "tst_xembed.moc"
