// The status line and the whole-disc repeat, as ticks of the real player window show them:
// texts read from the line, restarts heard on the rig's sound server. With
// $QMARU_TEST_MEDIUM=drive the discs are in the simulated drive.

#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PaintCounter.h"
#include "PlayerDriver.h"
#include "PlayerStartUp.h"
#include "RigProbe.h"
#include "SkinFile.h"
#include "TestMain.h"
#include "TickCounter.h"
#include "ToneProbe.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"
#include "mci/TimeFormat.h"

#include <QTemporaryDir>
#include <QTimer>
#include <memory>

using namespace playerdriver;
using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

const QString NoDevice = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.");

// Twelve tracks, long ones among them; only the first second of each carries its tone.
DiscImage::Layout LongDisc() {
    DiscImage::Layout layout;
    layout.lengths = QStringList{"0:05", "0:05", "0:05", "0:05", "3:09", "0:05",
                                 "2:00", "0:05", "0:05", "0:05", "0:05", "10:30"};
    layout.toneSeconds = 1;
    return layout;
}

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lengthWhileNotPlaying_data();
    void lengthWhileNotPlaying();
    void lengthAfterStopInTheMiddle();
    void elapsedWhilePlaying_data();
    void elapsedWhilePlaying();
    void noCdWhileTheDoorIsOpen_data();
    void noCdWhileTheDoorIsOpen();
    void unchangedCaptionIsNotRepainted();
    void failingTickLeavesTheLineAndTheTimerRuns();
    void repeatRestartsTheDiscAtItsEnd();
    void noRestart_data();
    void noRestart();
    void noRestartWhilePlaying();
    void ticksGoOnInsideModalLoop();

private:
    void Use(const DiscImage& disc);
    // Listening blocks the thread; these listen in short stretches so the ticks run between.
    bool Hears(int track, int timeoutMs);
    // Listens while `count` ticks run, each of which would start the disc again.
    void StaysSilentForTicks(int count);

    DiscImage long_{LongDisc(), QStringLiteral("long")};
    DiscImage short_{QStringList{"1.5", "1.5"}};
    DiscImage two_{QStringList{"0:06", "0:06"}};
    QTemporaryDir folder_;
    std::unique_ptr<ToneProbe> probe_;
    QString loaded_;
};

void TestStatusLine::initTestCase() {
    QMARU_LISTEN_TO_RIG_SINK(probe_);
    for (const DiscImage* disc : {&long_, &short_, &two_})
        QVERIFY2(disc->isValid(), qPrintable(disc->error()));
    QVERIFY(WriteSkin(folder_.filePath("skin.bmp")));
    PutIn(long_.cuePath());
    ErrorBoxWatcher boxes;
    StartPlayer(folder_.path());
    QCOMPARE(boxes.Count(), 0);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    loaded_ = long_.cuePath();
}

void TestStatusLine::Use(const DiscImage& disc) {
    if (loaded_ == disc.cuePath() && Form1->MediaPlayer1->DeviceID() != 0)
        return;
    LoadDisc(disc.cuePath());
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    loaded_ = disc.cuePath();
}

bool TestStatusLine::Hears(int track, int timeoutMs) {
    return QTest::qWaitFor([&] { return probe_->dominantTrack(120) == track; }, timeoutMs);
}

void TestStatusLine::StaysSilentForTicks(int count) {
    TickCounter ticks(Form1->Timer);
    bool sounded = false;
    const bool ticked = QTest::qWaitFor(
        [&] {
            sounded = !probe_->silent(120);
            return sounded || ticks.Ticks() >= count;
        },
        count * TForm1::kShownTickMs + 5000);
    QVERIFY2(!sounded, "the disc was started again");
    QVERIFY2(ticked, qPrintable(QStringLiteral("%1 ticks of %2").arg(ticks.Ticks()).arg(count)));
}

// Every test starts on the long disc, stopped at track 1, repeat off.
void TestStatusLine::init() {
    Use(long_);
    Click(Form1->SpeedButton_Stop);
    QCOMPARE(Form1->PlayFlag, 0);
    if (Form1->RepeatOn())
        Click(Form1->SpeedButton_Repeat);
    Form1->MediaPlayer1->SetPosition(1);
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

void TestStatusLine::cleanup() {
    if (QTest::currentTestFailed())
        loaded_.clear();
}

void TestStatusLine::lengthWhileNotPlaying_data() {
    QTest::addColumn<std::uint32_t>("at");
    QTest::addColumn<QString>("line");
    QTest::newRow("start of track 5, 3:09 long") << At(5, 0, 0) << "Track 5  Time 3:9";
    QTest::newRow("middle of track 5") << At(5, 1, 30) << "Track 5  Time 3:9";
    QTest::newRow("track 7, 2:00 long") << At(7, 1, 0) << "Track 7  Time 2:0";
    QTest::newRow("track 12, 10:30 long") << At(12, 4, 4) << "Track 12  Time 10:30";
    QTest::newRow("track 1, 0:05 long") << At(1, 0, 3) << "Track 1  Time 0:5";
}

void TestStatusLine::lengthWhileNotPlaying() {
    QFETCH(std::uint32_t, at);
    QFETCH(QString, line);
    Form1->MediaPlayer1->SetPosition(at);
    QTRY_COMPARE(StatusLine(), line);
}

void TestStatusLine::lengthAfterStopInTheMiddle() {
    Form1->MediaPlayer1->SetPosition(At(7, 0, 40));
    Click(Form1->SpeedButton_Play);
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 7  Time 0:41"));
    Click(Form1->SpeedButton_Stop);
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 7  Time 2:0"));
}

void TestStatusLine::elapsedWhilePlaying_data() {
    QTest::addColumn<std::uint32_t>("at");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("track 12 at 10:00") << At(12, 10, 0) << "Track 12  Time 10:0"
                                       << "Track 12  Time 10:1";
    QTest::newRow("track 5 at 1:05") << At(5, 1, 5) << "Track 5  Time 1:5"
                                     << "Track 5  Time 1:6";
    QTest::newRow("track 1 at its start") << At(1, 0, 0) << "Track 1  Time 0:0"
                                          << "Track 1  Time 0:1";
    QTest::newRow("track 7 at 0:59") << At(7, 0, 59) << "Track 7  Time 0:59"
                                     << "Track 7  Time 1:0";
}

void TestStatusLine::elapsedWhilePlaying() {
    QFETCH(std::uint32_t, at);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Form1->MediaPlayer1->SetPosition(at);
    // Stopped, the line shows the length; once played, the time into the track.
    Click(Form1->SpeedButton_Play);
    QCOMPARE(Form1->PlayFlag, 1);
    QTRY_COMPARE_WITH_TIMEOUT(StatusLine(), first, 1500);
    QTRY_COMPARE_WITH_TIMEOUT(StatusLine(), second, 2500);
}

void TestStatusLine::noCdWhileTheDoorIsOpen_data() {
    QTest::addColumn<int>("playFlag");
    QTest::newRow("PlayFlag 0") << 0;
    QTest::newRow("PlayFlag 1") << 1;
}

void TestStatusLine::noCdWhileTheDoorIsOpen() {
    QFETCH(int, playFlag);
    Form1->MediaPlayer1->SetPosition(At(5, 0, 0));
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 5  Time 3:9"));
    loaded_.clear(); // the door is closed by a fresh open
    Click(Form1->SpeedButton_Open);
    if (playFlag == 1)
        Click(Form1->SpeedButton_Play);
    QCOMPARE(Form1->PlayFlag, playFlag);
    QTRY_COMPARE(StatusLine(), QStringLiteral("No CD"));
    TickCounter ticks(Form1->Timer);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 2, 5000);
    QCOMPARE(StatusLine(), QStringLiteral("No CD"));
    QVERIFY(CloseDoor(long_.cuePath()));
    QTRY_VERIFY(StatusLine().startsWith(QStringLiteral("Track ")));
}

void TestStatusLine::unchangedCaptionIsNotRepainted() {
    Form1->MediaPlayer1->SetPosition(At(5, 0, 0));
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 5  Time 3:9"));
    TickCounter ticks(Form1->Timer);
    PaintCounter paints(Form1->Label_Window);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 5, 5000);
    QCOMPARE(paints.Count(), 0);
    // A new text is painted.
    Form1->MediaPlayer1->SetPosition(At(7, 0, 0));
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 7  Time 2:0"));
    QTRY_VERIFY(paints.Count() > 0);
}

void TestStatusLine::failingTickLeavesTheLineAndTheTimerRuns() {
    Form1->MediaPlayer1->SetPosition(At(5, 0, 0));
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 5  Time 3:9"));
    ErrorBoxWatcher boxes;
    TickCounter ticks(Form1->Timer);
    Form1->MediaPlayer1->Close();
    loaded_.clear();
    // With no device each tick with PlayFlag 0 fails at the track length: the ticks keep
    // coming, the line stays, and the failure is reported once while it repeats alike.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 5, 5000);
    QCOMPARE(StatusLine(), QStringLiteral("Track 5  Time 3:9"));
    QCOMPARE(boxes.Texts(), QStringList{NoDevice});
    Use(long_);
    Form1->MediaPlayer1->SetPosition(At(7, 0, 0));
    QTRY_COMPARE(StatusLine(), QStringLiteral("Track 7  Time 2:0"));
}

void TestStatusLine::repeatRestartsTheDiscAtItsEnd() {
    Use(short_);
    Click(Form1->SpeedButton_Repeat);
    QVERIFY(Form1->RepeatOn());
    Click(Form1->SpeedButton_Play);
    QVERIFY(Hears(1, 2000));
    QVERIFY(Hears(2, 3000));
    // At the end of the disc the next tick starts it again from track 1.
    const bool restarted = Hears(1, 3000);
    QVERIFY2(restarted, qPrintable(QStringLiteral("no restart after the last track: mode %1, "
                                                  "line \"%2\"")
                                       .arg(int(Form1->MediaPlayer1->Mode()))
                                       .arg(StatusLine())));
    QTRY_VERIFY(StatusLine().startsWith(QStringLiteral("Track 1  Time 0:")));
    QCOMPARE(Form1->PlayFlag, 1);
    // And again after the next end.
    QVERIFY(Hears(2, 3000));
    QVERIFY(Hears(1, 3000));
}

void TestStatusLine::noRestart_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("repeat off, played to the end") << "off";
    QTest::newRow("repeat on, PlayFlag 0, played to the end") << "flag0";
    QTest::newRow("repeat on, stopped by Stop") << "stop";
}

void TestStatusLine::noRestart() {
    QFETCH(QString, how);
    Use(short_);
    if (how != QLatin1String("off"))
        Click(Form1->SpeedButton_Repeat);
    if (how == QLatin1String("flag0")) {
        // The device plays without the Play command, so the flag stays 0.
        Form1->MediaPlayer1->Play();
        QCOMPARE(Form1->PlayFlag, 0);
    } else {
        Click(Form1->SpeedButton_Play);
        QCOMPARE(Form1->PlayFlag, 1);
    }
    QVERIFY(Hears(1, 2000));
    if (how == QLatin1String("stop")) {
        Click(Form1->SpeedButton_Stop);
    } else {
        QVERIFY(Hears(2, 3000));
    }
    QVERIFY(probe_->waitForSilence(3000).has_value());
    QTRY_COMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    const std::uint32_t end = Form1->MediaPlayer1->Position();
    {
        // The line as the first tick after the end writes it.
        TickCounter ticks(Form1->Timer);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 1, 3000);
    }
    const QString line = StatusLine();
    // Several ticks later: still silent, still where play ended, the same line.
    StaysSilentForTicks(3);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Form1->MediaPlayer1->Position(), end);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(StatusLine(), line);
    if (how == QLatin1String("off"))
        QVERIFY2(line.startsWith(QStringLiteral("Track 2  Time 0:")), qPrintable(line));
}

void TestStatusLine::noRestartWhilePlaying() {
    Use(two_);
    Click(Form1->SpeedButton_Repeat);
    Click(Form1->SpeedButton_Play);
    TickCounter ticks(Form1->Timer);
    // Ticks while the disc plays leave it alone: the position keeps going in track 1 and never
    // goes back. A drive slow to spin up starts the count late, so this waits for the position
    // as well as for the ticks.
    std::uint32_t last = 0; // frames into track 1
    QString wrong;
    const bool played = QTest::qWaitFor(
        [&] {
            const std::uint32_t p = Form1->MediaPlayer1->Position();
            const std::uint32_t frames = mci::TmsfToFrames(p);
            if (mci::TmsfTrack(p) != 1 || frames < last) {
                wrong = QStringLiteral("track %1 frame %2 after frame %3")
                            .arg(mci::TmsfTrack(p))
                            .arg(frames)
                            .arg(last);
                return true;
            }
            last = frames;
            return ticks.Ticks() >= 6 && frames >= std::uint32_t(2 * mci::kFramesPerSecond);
        },
        15000);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY2(played,
             qPrintable(QStringLiteral("%1 ticks, %2 frames").arg(ticks.Ticks()).arg(last)));
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    // Heard in track 1 still; the sink may go without for a moment under load.
    QVERIFY(probe_->waitForTrack(1, 3000).has_value());
}

void TestStatusLine::ticksGoOnInsideModalLoop() {
    TickCounter ticks(Form1->Timer);
    Click(Form1->SpeedButton_Play);
    // The line as a tick of this play writes it, not as the test before left it.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= 1, 3000);
    QTRY_VERIFY(StatusLine().startsWith(QStringLiteral("Track 1  Time 0:")));
    ticks.Reset();
    QString early;
    QString late;
    int ticksInside = -1;
    QTimer::singleShot(300, this, [&] { early = StatusLine(); });
    QTimer::singleShot(2800, this, [&] {
        late = StatusLine();
        ticksInside = ticks.Ticks();
        AboutBox->SetModalResult(mrOk);
    });
    QTimer::singleShot(8000, this, [] { AboutBox->SetModalResult(mrCancel); }); // a bound
    QCOMPARE(AboutBox->ShowModal(), mrOk);
    QVERIFY(ticksInside >= 4);
    QVERIFY2(early.startsWith(QStringLiteral("Track 1  Time 0:")), qPrintable(early));
    QVERIFY2(late.startsWith(QStringLiteral("Track 1  Time 0:")), qPrintable(late));
    QVERIFY2(early != late, "the status line stood still while the dialog was up");
}

QMARU_TEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
