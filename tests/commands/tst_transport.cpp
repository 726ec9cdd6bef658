// The transport and window commands on the real player window, the real driver on generated
// discs and the rig's sound server: what the user hears and reads after each click.

#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "FakeMedium.h"
#include "MenuCatcher.h"
#include "PlayerDriver.h"
#include "PlayerStartUp.h"
#include "RigProbe.h"
#include "SkinFile.h"
#include "TestMain.h"
#include "TickCounter.h"
#include "ToneProbe.h"
#include "forms/Unit1.h"
#include "framework/TFont.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"
#include "mci/CdAudioDevice.h"
#include "mci/TimeFormat.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <span>

using namespace playerdriver;
using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

const QString NoDevice = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.");

// Five tracks of different lengths, so a stopped player's line tells which one it is on.
const QStringList FiveLengths = {"0:06", "0:07", "0:08", "0:09", "0:11"};
constexpr unsigned FiveSeconds[] = {0, 6, 7, 8, 9, 11};

enum class Via { Button, Menu };

// From `frames` into track k of a disc of `tracks` tracks, playing or not, one Next or
// Previous lands at the start of track `expected`.
struct TransportRow {
    const char* name;
    int tracks;
    bool playing;
    unsigned k;
    int frames;
    unsigned expected;
};

// One command, by its button or by its tray-menu twin.
void Run(TSpeedButton* button, TMenuItem* item, Via via) {
    if (via == Via::Button)
        Click(button);
    else
        Choose(item);
}

int CountPixels(const QImage& image, const QRect& rect, bool (*match)(QRgb)) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += match(image.pixel(x, y));
    return count;
}

bool Red(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70;
}
bool Yellow(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 90;
}

} // namespace

Q_DECLARE_METATYPE(Via)

class TestTransport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void next_data();
    void next();
    void previous_data();
    void previous();
    void previousWhileStoppedWalksBack_data();
    void previousWhileStoppedWalksBack();
    void playWhilePlayingDoesNotJump_data();
    void playWhilePlayingDoesNotJump();
    void stopThenPlayGoesOnWhereItStopped_data();
    void stopThenPlayGoesOnWhereItStopped();
    void openEjectsAndLineReadsNoCd_data();
    void openEjectsAndLineReadsNoCd();
    void discSwappedAtTheDrive_data();
    void discSwappedAtTheDrive();
    void openOnDriveThatCannotEject_data();
    void openOnDriveThatCannotEject();
    void repeatTogglesCaptionColour();
    void hideKeepsPlayingAndSlowsTheTick();
    void withoutDevice_data();
    void withoutDevice();
    void ticksWithoutDeviceDoNotPileUpBoxes();

private:
    void Use(const DiscImage& disc);
    // The tray menu's Track= and Time= captions as a right press on the icon shows them.
    QStringList TrayFigures();
    // The Next or Previous table: every row by the button and by its tray-menu twin.
    void TransportRows(const char* button, const char* item, std::span<const TransportRow> rows);

    DiscImage five_{FiveLengths};
    DiscImage one_{QStringList{"0:07"}};
    DiscImage three_{QStringList{"0:04", "0:13", "0:05"}};
    QTemporaryDir folder_;
    std::unique_ptr<ToneProbe> probe_;
    QString loaded_;
};

void TestTransport::initTestCase() {
    QMARU_LISTEN_TO_RIG_SINK(probe_);
    QVERIFY2(five_.isValid(), qPrintable(five_.error()));
    QVERIFY2(one_.isValid(), qPrintable(one_.error()));
    QVERIFY2(three_.isValid(), qPrintable(three_.error()));
    QVERIFY(WriteSkin(folder_.filePath("skin.bmp")));
    PutIn(five_.cuePath());
    ErrorBoxWatcher boxes;
    StartPlayer(folder_.path());
    QCOMPARE(boxes.Count(), 0);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    loaded_ = five_.cuePath();
}

void TestTransport::Use(const DiscImage& disc) {
    if (loaded_ == disc.cuePath() && Form1->MediaPlayer1->DeviceID() != 0)
        return;
    LoadDisc(disc.cuePath());
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    loaded_ = disc.cuePath();
}

// Every test starts with the window shown, five tracks in, stopped on track 1, repeat off.
void TestTransport::init() {
    if (!Form1->isVisible())
        Form1->Perform(WM_TRAYICON, TRAYICON_ID, WM_LBUTTONDOWN);
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
    QVERIFY(Form1->Timer->Enabled());
    Use(five_);
    Click(Form1->SpeedButton_Stop);
    QCOMPARE(Form1->PlayFlag, 0);
    if (Form1->RepeatOn())
        Click(Form1->SpeedButton_Repeat);
    QVERIFY(!Form1->RepeatOn());
    Form1->MediaPlayer1->SetPosition(1);
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

void TestTransport::cleanup() {
    mci::CdAudioDevice::SetMediumSourceForTesting({});
    Form1->Timer->SetEnabled(true);
    if (QTest::currentTestFailed())
        loaded_.clear(); // a fresh device for the next test
}

void TestTransport::TransportRows(const char* button, const char* item,
                                  std::span<const TransportRow> rows) {
    QTest::addColumn<Via>("via");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<unsigned>("k");
    QTest::addColumn<int>("frames"); // into track k
    QTest::addColumn<unsigned>("expected");
    for (const Via via : {Via::Button, Via::Menu})
        for (const TransportRow& row : rows)
            QTest::addRow("%s: %s", via == Via::Button ? button : item, row.name)
                << via << row.tracks << row.playing << row.k << row.frames << row.expected;
}

void TestTransport::next_data() {
    const TransportRow rows[] = {
        {"playing, k < N", 5, true, 2, 150, 3},
        {"playing, first second of k < N", 5, true, 3, 20, 4},
        {"playing, k = N: the last track again", 5, true, 5, 150, 5},
        {"not playing, k < N", 5, false, 2, 150, 3},
        {"not playing, at the start of k < N", 5, false, 3, 0, 4},
        {"not playing, k = N: start of the last track", 5, false, 5, 150, 5},
        {"one track, playing", 1, true, 1, 150, 1},
        {"one track, not playing", 1, false, 1, 150, 1},
    };
    TransportRows("Next", "次曲→", rows);
}

// Moves to `frames` into track k, playing or not, as the row says.
#define PLACE_FROM_ROW()                                                                           \
    QFETCH(Via, via);                                                                              \
    QFETCH(int, tracks);                                                                           \
    QFETCH(bool, playing);                                                                         \
    QFETCH(unsigned, k);                                                                           \
    QFETCH(int, frames);                                                                           \
    QFETCH(unsigned, expected);                                                                    \
    Use(tracks == 1 ? one_ : five_);                                                               \
    Form1->MediaPlayer1->SetPosition(mci::FramesToTmsf(k, unsigned(frames)));                      \
    if (playing) {                                                                                 \
        Click(Form1->SpeedButton_Play);                                                            \
        QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);                                          \
    }                                                                                              \
    QCOMPARE(Position().track, k);                                                                 \
    const int flagBefore = Form1->PlayFlag;

// The device is at the start of `expected`, playing on or staying stopped, and the user
// hears and reads it.
#define CHECK_LANDED()                                                                             \
    do {                                                                                           \
        const Where where = Position();                                                            \
        QCOMPARE(where.track, expected);                                                           \
        QCOMPARE(where.minutes, 0u);                                                               \
        QCOMPARE(where.seconds, 0u);                                                               \
        QCOMPARE(Form1->PlayFlag, flagBefore);                                                     \
        if (playing) {                                                                             \
            QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);                                      \
            QVERIFY2(probe_->waitForTrack(int(expected), 2000).has_value(),                        \
                     "the target track's tone is not heard");                                      \
            QTRY_VERIFY2(StatusLine().startsWith(Line(expected, 0, 0).chopped(1)),                 \
                         qPrintable(StatusLine()));                                                \
        } else {                                                                                   \
            QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);                                      \
            QVERIFY2(probe_->silent(400), "something plays after a move while stopped");           \
            const unsigned length = tracks == 1 ? 7 : FiveSeconds[expected];                       \
            QTRY_COMPARE(StatusLine(), Line(expected, 0, length));                                 \
        }                                                                                          \
    } while (false)

void TestTransport::next() {
    PLACE_FROM_ROW();
    Run(Form1->SpeedButton_Next, Form1->Menu_Next, via);
    CHECK_LANDED();
}

void TestTransport::previous_data() {
    // 37 frames is half a second into the track, 150 two seconds.
    const TransportRow rows[] = {
        {"playing, k=1, under 1 s", 5, true, 1, 37, 1},
        {"playing, k=1, 1 s or more", 5, true, 1, 150, 1},
        {"playing, k=2, under 1 s", 5, true, 2, 37, 1},
        {"playing, k=2, 1 s or more", 5, true, 2, 150, 1},
        {"playing, k=3, under 1 s", 5, true, 3, 0, 1},
        {"playing, k=3, 1 s or more", 5, true, 3, 150, 2},
        {"playing, k=5, under 1 s", 5, true, 5, 37, 3},
        {"playing, k=5, 1 s or more", 5, true, 5, 150, 4},
        {"not playing, k=1, under 1 s", 5, false, 1, 37, 1},
        {"not playing, k=1, 1 s or more", 5, false, 1, 150, 1},
        {"not playing, k=2, under 1 s", 5, false, 2, 37, 1},
        {"not playing, k=2, 1 s or more", 5, false, 2, 150, 2},
        {"not playing, k=5, under 1 s", 5, false, 5, 0, 4},
        {"not playing, k=5, 1 s or more", 5, false, 5, 150, 5},
        {"one track, playing", 1, true, 1, 150, 1},
        {"one track, not playing", 1, false, 1, 150, 1},
    };
    TransportRows("Prev", "前曲←", rows);
}

void TestTransport::previous() {
    PLACE_FROM_ROW();
    Run(Form1->SpeedButton_Previous, Form1->Menu_Previous, via);
    CHECK_LANDED();
}

void TestTransport::previousWhileStoppedWalksBack_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("Prev") << Via::Button;
    QTest::newRow("前曲←") << Via::Menu;
}

void TestTransport::previousWhileStoppedWalksBack() {
    QFETCH(Via, via);
    Form1->MediaPlayer1->SetPosition(At(4, 0, 3));
    // The first press goes to the start of the current track, each further one a track back.
    for (const unsigned expected : {4u, 3u, 2u, 1u, 1u}) {
        Run(Form1->SpeedButton_Previous, Form1->Menu_Previous, via);
        const Where where = Position();
        QCOMPARE(where.track, expected);
        QCOMPARE(where.seconds, 0u);
        QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
        QTRY_COMPARE(StatusLine(), Line(expected, 0, FiveSeconds[expected]));
    }
    QVERIFY(probe_->silent(300));
    QCOMPARE(Form1->PlayFlag, 0);
}

void TestTransport::playWhilePlayingDoesNotJump_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("Play") << Via::Button;
    QTest::newRow("再生") << Via::Menu;
}

void TestTransport::playWhilePlayingDoesNotJump() {
    QFETCH(Via, via);
    Run(Form1->SpeedButton_Play, Form1->Menu_Play, via);
    QCOMPARE(Form1->PlayFlag, 1);
    QVERIFY(probe_->waitForTrack(1, 2000).has_value());
    // A start position left from Next must not come back with a later Play.
    Click(Form1->SpeedButton_Next);
    QVERIFY(probe_->waitForTrack(2, 2000).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(Position().seconds >= 2, 4000);
    const Where before = Position();
    Run(Form1->SpeedButton_Play, Form1->Menu_Play, via);
    const Where after = Position();
    QCOMPARE(after.track, 2u);
    QVERIFY2(after.seconds >= before.seconds, "Play moved the disc back");
    QCOMPARE(Form1->PlayFlag, 1);
    QCOMPARE(probe_->dominantTrack(400), 2);
    QTRY_COMPARE(StatusLine(), Line(2, 0, before.seconds + 1));
}

void TestTransport::stopThenPlayGoesOnWhereItStopped_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("Stop, Play") << Via::Button;
    QTest::newRow("停止, 再生") << Via::Menu;
}

void TestTransport::stopThenPlayGoesOnWhereItStopped() {
    QFETCH(Via, via);
    Form1->MediaPlayer1->SetPosition(At(3, 0, 1));
    Run(Form1->SpeedButton_Play, Form1->Menu_Play, via);
    QCOMPARE(Form1->PlayFlag, 1);
    QVERIFY(probe_->waitForTrack(3, 2000).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(Position().seconds >= 3, 4000);

    Run(Form1->SpeedButton_Stop, Form1->Menu_Stop, via);
    QCOMPARE(Form1->PlayFlag, 0);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    const std::uint32_t stoppedAt = Form1->MediaPlayer1->Position();
    QVERIFY(probe_->waitForSilence(1000).has_value());
    QVERIFY(probe_->silent(300));
    QCOMPARE(Form1->MediaPlayer1->Position(), stoppedAt);
    // Stopped, the line shows the track's length.
    QTRY_COMPARE(StatusLine(), Line(3, 0, FiveSeconds[3]));

    Run(Form1->SpeedButton_Play, Form1->Menu_Play, via);
    QCOMPARE(Form1->PlayFlag, 1);
    const Where resumed = Position();
    QCOMPARE(resumed.track, 3u);
    QCOMPARE(resumed.seconds, mci::TmsfSecond(stoppedAt));
    QVERIFY(probe_->waitForTrack(3, 2000).has_value());
    QTRY_VERIFY(StatusLine() == Line(3, 0, resumed.seconds) ||
                StatusLine() == Line(3, 0, resumed.seconds + 1));
}

void TestTransport::openEjectsAndLineReadsNoCd_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("Open") << Via::Button;
    QTest::newRow("取り出し") << Via::Menu;
}

void TestTransport::openEjectsAndLineReadsNoCd() {
    QFETCH(Via, via);
    Form1->MediaPlayer1->SetPosition(At(2, 0, 1));
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(2, 2000).has_value());
    QTRY_COMPARE(StatusLine().left(14), QStringLiteral("Track 2  Time "));

    ErrorBoxWatcher boxes;
    Run(Form1->SpeedButton_Open, Form1->Menu_Eject, via);
    QCOMPARE(Form1->PlayFlag, 0);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpOpen);
    QVERIFY(probe_->waitForSilence(1000).has_value());
    QTRY_COMPARE(StatusLine(), QStringLiteral("No CD"));

    // Play with the door open only sets the flag: nothing plays and the line stays, two ticks
    // on.
    TickCounter ticks(Form1->Timer);
    Click(Form1->SpeedButton_Play);
    QCOMPARE(Form1->PlayFlag, 1);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 2, 5000);
    QCOMPARE(StatusLine(), QStringLiteral("No CD"));
    QVERIFY(probe_->silent(300));
    QCOMPARE(boxes.Count(), 0);

    // Nothing but the user closes the door; with the disc back the line shows it again.
    Click(Form1->SpeedButton_Stop);
    QVERIFY(CloseDoor(five_.cuePath()));
    QTRY_VERIFY(StatusLine() != QStringLiteral("No CD"));
    QTRY_VERIFY(StatusLine().startsWith(QStringLiteral("Track ")));
    QVERIFY(Form1->MediaPlayer1->Mode() != mpOpen);
}

QStringList TestTransport::TrayFigures() {
    MenuCatcher menu(Form1->PopupMenu1->Menu());
    Form1->Perform(WM_TRAYICON, TRAYICON_ID, WM_RBUTTONDOWN); // returns once the menu has closed
    if (menu.Opened() != 1 || menu.TimedOut())
        return {};
    return menu.Captions().filter(QRegularExpression(QStringLiteral("^(Track|Time)=")));
}

enum class Door { OpenButton, DriveButton };
Q_DECLARE_METATYPE(Door)

void TestTransport::discSwappedAtTheDrive_data() {
    QTest::addColumn<Door>("door");
    QTest::addColumn<QString>("disc"); // what the tray is closed with: "five", "three" or none
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("figures");
    QTest::newRow("Open, the same disc back")
        << Door::OpenButton << "five" << Line(1, 0, 6) << QStringList{"Track=1/5", "Time=0:6/0:41"};
    QTest::newRow("Open, another disc") << Door::OpenButton << "three" << Line(1, 0, 4)
                                        << QStringList{"Track=1/3", "Time=0:4/0:22"};
    QTest::newRow("the drive's button, another disc")
        << Door::DriveButton << "three" << Line(1, 0, 4)
        << QStringList{"Track=1/3", "Time=0:4/0:22"};
    // No disc: every figure the device cannot give reads 0.
    QTest::newRow("the drive's button, the disc taken out")
        << Door::DriveButton << QString() << Line(0, 0, 0)
        << QStringList{"Track=0/0", "Time=0:0/0:0"};
}

// The tray opened by Open or at the drive while the disc plays, and closed at the drive on the
// same disc, on another or empty: the status line and the tray menu's figures follow the
// drive's new table of contents, and nothing raises a box.
void TestTransport::discSwappedAtTheDrive() {
    if (!OnDrive())
        QSKIP("a disc swap needs a drive: run with QMARU_TEST_MEDIUM=drive");
    QFETCH(Door, door);
    QFETCH(QString, disc);
    QFETCH(QString, line);
    QFETCH(QStringList, figures);
    QCOMPARE(TrayFigures(), (QStringList{"Track=1/5", "Time=0:6/0:41"}));
    Form1->MediaPlayer1->SetPosition(At(2, 0, 1));
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(2, 3000).has_value());
    QTRY_COMPARE(StatusLine().left(14), QStringLiteral("Track 2  Time "));
    QCOMPARE(TrayFigures(), (QStringList{"Track=2/5", "Time=0:7/0:41"}));

    ErrorBoxWatcher boxes;
    if (door == Door::OpenButton)
        Click(Form1->SpeedButton_Open);
    else
        QVERIFY(OpenAtTheDrive());
    QVERIFY(probe_->waitForSilence(2000).has_value());
    QTRY_COMPARE(StatusLine(), QStringLiteral("No CD"));

    loaded_.clear(); // the next test puts its disc back
    QVERIFY(CloseAtTheDrive(disc.isEmpty()                  ? QString()
                            : disc == QLatin1String("five") ? five_.cuePath()
                                                            : three_.cuePath()));
    // The Open button cleared PlayFlag; at the drive's button it stays 1 and the line counts
    // the position, which a stopped new disc has at its start.
    if (door == Door::DriveButton) {
        Click(Form1->SpeedButton_Stop);
        QCOMPARE(Form1->PlayFlag, 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(StatusLine(), line, 6000);
    QCOMPARE(TrayFigures(), figures);
    QCOMPARE(Form1->MediaPlayer1->Mode(), disc.isEmpty() ? mpNotReady : mpStopped);
    // Two more ticks: nothing changes, nothing is raised.
    TickCounter ticks(Form1->Timer);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 2, 5000);
    QCOMPARE(StatusLine(), line);
    QVERIFY(probe_->silent(300));
    QCOMPARE(boxes.Count(), 0);
}

void TestTransport::openOnDriveThatCannotEject_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("Open") << Via::Button;
    QTest::newRow("取り出し") << Via::Menu;
}

void TestTransport::openOnDriveThatCannotEject() {
    if (OnDrive())
        QSKIP("the same on every medium: run with the images");
    QFETCH(Via, via);
    using cdaudio::test::FakeMedium;
    auto control = std::make_shared<FakeMedium::Control>();
    control->canEject = false;
    control->toc = FakeMedium::makeToc({4 * 75, 3 * 75});
    mci::CdAudioDevice::SetMediumSourceForTesting(
        [control](std::string*) -> std::unique_ptr<cdaudio::Medium> {
            return std::make_unique<FakeMedium>(control);
        });
    Form1->MediaPlayer1->Open();
    mci::CdAudioDevice::SetMediumSourceForTesting({});
    loaded_.clear(); // the fake drive goes with this test
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    QVERIFY(!Form1->MediaPlayer1->CanEject());

    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(1, 2000).has_value());

    ErrorBoxWatcher boxes;
    Run(Form1->SpeedButton_Open, Form1->Menu_Eject, via);
    QCOMPARE(Form1->PlayFlag, 0);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QVERIFY(probe_->waitForSilence(1000).has_value());
    QTRY_COMPARE(StatusLine(), Line(1, 0, 4));
    TickCounter ticks(Form1->Timer);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 2, 5000);
    QCOMPARE(StatusLine(), Line(1, 0, 4)); // the door stays shut: never "No CD"
    QCOMPARE(boxes.Count(), 0);
    const std::lock_guard lock(control->mutex);
    QCOMPARE(control->ejects, 0);
}

void TestTransport::repeatTogglesCaptionColour() {
    if (OnDrive())
        QSKIP("the same on every medium: run with the images");
    TSpeedButton* repeat = Form1->SpeedButton_Repeat;
    const QRect rect = repeat->geometry();
    auto shot = [] {
        return Form1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QVERIFY(CountPixels(shot(), rect, Yellow) > 15);
    QCOMPARE(CountPixels(shot(), rect, Red), 0);
    QVERIFY(!Form1->RepeatOn());
    const std::uint32_t position = Form1->MediaPlayer1->Position();

    // First click on, second off, third on again.
    for (const TColor expected : {clRed, clYellow, clRed}) {
        Click(repeat);
        QCOMPARE(repeat->Font()->Color(), expected);
        QCOMPARE(Form1->RepeatOn(), expected == clRed);
        const QImage image = shot();
        if (expected == clRed) {
            QVERIFY(CountPixels(image, rect, Red) > 15);
            QCOMPARE(CountPixels(image, rect, Yellow), 0);
        } else {
            QVERIFY(CountPixels(image, rect, Yellow) > 15);
            QCOMPARE(CountPixels(image, rect, Red), 0);
        }
        // The switch alone starts nothing and touches nothing else.
        QCOMPARE(Form1->PlayFlag, 0);
        QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
        QCOMPARE(Form1->MediaPlayer1->Position(), position);
    }
    // Only the Repeat caption changed colour.
    QCOMPARE(Form1->SpeedButton_Play->Font()->Color(), clYellow);
    QVERIFY(probe_->silent(300));
}

void TestTransport::hideKeepsPlayingAndSlowsTheTick() {
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(1, 2000).has_value());
    TickCounter ticks(Form1->Timer);

    Click(Form1->SpeedButton_Hide);
    QElapsedTimer clock;
    clock.start();
    const int atHide = ticks.Ticks();
    QVERIFY(!Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), 10000); // once in ten seconds while hidden
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);

    // Playback goes on while the window is away: heard three seconds on, which measures time
    // on purpose.
    QTest::qWait(3000);
    QVERIFY(probe_->dominantTrack(400) > 0);
    const QString lineWhileHidden = StatusLine();
    // No tick until a second before the hidden period is up: this measures time on purpose.
    QTest::qWait(std::max(0, TForm1::kHiddenTickMs - 1000 - int(clock.elapsed())));
    QCOMPARE(ticks.Ticks(), atHide);
    QCOMPARE(StatusLine(), lineWhileHidden);
    // The first tick after Hide, a hidden period on, brings the line up to date.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() > atHide, 4000);
    QVERIFY(clock.elapsed() >= TForm1::kHiddenTickMs - 1000);
    QVERIFY(StatusLine() != lineWhileHidden);
    QVERIFY(probe_->dominantTrack(400) > 0);

    // The tray icon's left press brings the window back with the quick tick.
    Form1->Perform(WM_TRAYICON, TRAYICON_ID, WM_LBUTTONDOWN);
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
    const int atShow = ticks.Ticks();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= atShow + 2, 2000);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
}

void TestTransport::withoutDevice_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<Via>("via");
    QTest::addColumn<int>("flagBefore");
    QTest::addColumn<int>("flagAfter");
    for (const Via via : {Via::Button, Via::Menu}) {
        const char* how = via == Via::Button ? "button" : "menu";
        QTest::addRow("Play (%s)", how) << "Play" << via << 0 << 1;
        QTest::addRow("Stop (%s)", how) << "Stop" << via << 1 << 0;
        QTest::addRow("Open (%s)", how) << "Open" << via << 1 << 0;
        QTest::addRow("Next from 1 (%s)", how) << "Next" << via << 1 << 1;
        QTest::addRow("Next from 0 (%s)", how) << "Next" << via << 0 << 0;
        QTest::addRow("Prev from 1 (%s)", how) << "Prev" << via << 1 << 1;
        QTest::addRow("Prev from 0 (%s)", how) << "Prev" << via << 0 << 0;
    }
}

void TestTransport::withoutDevice() {
    if (OnDrive())
        QSKIP("the same on every medium: run with the images");
    QFETCH(QString, command);
    QFETCH(Via, via);
    QFETCH(int, flagBefore);
    QFETCH(int, flagAfter);
    Form1->MediaPlayer1->Close();
    loaded_.clear();
    QVERIFY(Form1->MediaPlayer1->DeviceID() == 0);
    // Ticks fail on their own without a device; keep their boxes out of this count.
    Form1->Timer->SetEnabled(false);
    {
        ErrorBoxWatcher setup;
        Click(flagBefore == 1 ? Form1->SpeedButton_Play : Form1->SpeedButton_Stop);
        QCOMPARE(setup.Count(), 1);
    }
    QCOMPARE(Form1->PlayFlag, flagBefore);

    ErrorBoxWatcher boxes;
    if (command == QLatin1String("Play"))
        Run(Form1->SpeedButton_Play, Form1->Menu_Play, via);
    else if (command == QLatin1String("Stop"))
        Run(Form1->SpeedButton_Stop, Form1->Menu_Stop, via);
    else if (command == QLatin1String("Open"))
        Run(Form1->SpeedButton_Open, Form1->Menu_Eject, via);
    else if (command == QLatin1String("Next"))
        Run(Form1->SpeedButton_Next, Form1->Menu_Next, via);
    else
        Run(Form1->SpeedButton_Previous, Form1->Menu_Previous, via);
    QCOMPARE(boxes.Texts(), QStringList{NoDevice});
    QCOMPARE(boxes.Titles(), QStringList{QStringLiteral("Ｑ丸")});
    QCOMPARE(boxes.Boxes().front().icon, int(QMessageBox::Critical));
    QCOMPARE(boxes.Boxes().front().owner, QStringLiteral("Form1"));
    QCOMPARE(Form1->PlayFlag, flagAfter);
    QVERIFY(!ErrorBoxWatcher::Visible());
}

void TestTransport::ticksWithoutDeviceDoNotPileUpBoxes() {
    if (OnDrive())
        QSKIP("the same on every medium: run with the images");
    Form1->MediaPlayer1->Close();
    loaded_.clear();
    QCOMPARE(Form1->PlayFlag, 0); // every tick now fails at the track length
    ErrorBoxWatcher boxes(false);
    int countWhileUp = -1;
    bool upAtTheEnd = false;
    // The box's own loop runs what comes next, so look from a timer inside it.
    QTimer::singleShot(2600, this, [&] {
        countWhileUp = boxes.Count();
        QMessageBox* box = ErrorBoxWatcher::Visible();
        upAtTheEnd = box != nullptr;
        LoadDisc(five_.cuePath());
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(countWhileUp >= 0, 6000);
    loaded_ = five_.cuePath();
    QVERIFY(upAtTheEnd);
    QCOMPARE(countWhileUp, 1);
    QCOMPARE(boxes.Texts().front(), NoDevice);
    // With the device back the ticks go on and the line follows it.
    QTRY_COMPARE(StatusLine(), Line(1, 0, FiveSeconds[1]));
    QCOMPARE(boxes.Count(), 1);
}

QMARU_TEST_MAIN(TestTransport)
#include "tst_transport.moc"
