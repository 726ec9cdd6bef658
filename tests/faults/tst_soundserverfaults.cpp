// The sound server killed in the middle of a play and started again, seen through the player
// window: the commands keep answering, nothing is raised, and the next Play is heard again.
// The server is the test's own, so killing it disturbs nobody else; in the rig's PipeWire
// variant it is PipeWire's three services, all killed and started again.

#include "ButtonClick.h"
#include "CommandTimings.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerStartUp.h"
#include "PrivateSoundServer.h"
#include "TestMain.h"
#include "ToneProbe.h"
#include "forms/Unit1.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "mci/TimeFormat.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

using testsupport::DiscImage;
using testsupport::PrivateSoundServer;
using testsupport::ToneProbe;

class TestSoundServerFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void killedDuringPlay_data();
    void killedDuringPlay();

private:
    QTemporaryDir serverDir_;
    QTemporaryDir folder_;
    std::unique_ptr<PrivateSoundServer> server_;
    std::unique_ptr<ToneProbe> probe_;
    DiscImage disc_{QStringList{"0:30", "0:30", "0:30"}};
    QByteArray savedServer_;
};

void TestSoundServerFaults::initTestCase() {
    server_ = std::make_unique<PrivateSoundServer>(serverDir_.path());
    if (!server_->isInstalled())
        QSKIP("the sound server is not installed");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QVERIFY(serverDir_.isValid());
    QVERIFY(server_->start());
    savedServer_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server_->address().toUtf8());
    probe_ = std::make_unique<ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());

    StartPlayerOn(folder_.path(), disc_.cuePath());
    if (QTest::currentTestFailed())
        return;
}

void TestSoundServerFaults::init() {
    // A row that failed halfway may leave the server down or without its probe.
    if (!server_->isRunning() || !probe_) {
        QVERIFY(server_->start());
        probe_ = std::make_unique<ToneProbe>();
        QVERIFY2(probe_->isReady(), probe_->error().c_str());
    }
    Click(Form1->SpeedButton_Stop);
    Form1->MediaPlayer1->SetPosition(1);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

void TestSoundServerFaults::cleanupTestCase() {
    if (Form1)
        Click(Form1->SpeedButton_Stop);
    probe_.reset();
    server_.reset();
    if (savedServer_.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", savedServer_);
}

void TestSoundServerFaults::killedDuringPlay_data() {
    QTest::addColumn<int>("downMs");     // how long the server stays away
    QTest::addColumn<bool>("tryToPlay"); // the user clicks through it while it is away
    QTest::newRow("away briefly, left alone") << 300 << false;
    QTest::newRow("away for seconds, every command clicked") << 3000 << true;
}

void TestSoundServerFaults::killedDuringPlay() {
    QFETCH(int, downMs);
    QFETCH(bool, tryToPlay);
    ErrorBoxWatcher boxes;

    Click(Form1->SpeedButton_Next); // track 2, so the resumed sound tells where it went on
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(2, 3000).has_value());
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);

    probe_.reset(); // its connection dies with the server
    server_->kill();

    // The play ends on its own; until then and after, everything answers.
    CommandTimings timings;
    QElapsedTimer away;
    away.start();
    while (Form1->MediaPlayer1->Mode() == mpPlaying && away.elapsed() < 5000) {
        timings.AllQueries();
        QTest::qWait(20);
    }
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(mci::TmsfTrack(Form1->MediaPlayer1->Position()), 2u);
    // Measures time on purpose: the server stays away as long as the row says, asked meanwhile
    // as the window's ticks would ask.
    while (away.elapsed() < downMs) {
        if (tryToPlay)
            timings.AllCommands();
        else
            timings.AllQueries();
        QTest::qWait(50);
    }
    if (tryToPlay) {
        // With no server a Play is refused and nothing plays.
        Click(Form1->SpeedButton_Play);
        QVERIFY(Form1->MediaPlayer1->Error() != 0); // recorded, not raised
        QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    }
    QVERIFY(timings.Count() > 0);
    QVERIFY2(timings.Overruns().isEmpty(), qPrintable(timings.Overruns().join(u'\n')));
    QCOMPARE(boxes.Count(), 0);

    // Back at the same address: the next Play reconnects and is heard.
    QVERIFY(server_->start());
    probe_ = std::make_unique<ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
    const unsigned track = mci::TmsfTrack(Form1->MediaPlayer1->Position());
    QElapsedTimer play;
    play.start();
    Click(Form1->SpeedButton_Play);
    QVERIFY2(play.elapsed() < CommandTimings::kWaitingMs, "Play after the restart hung");
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    QVERIFY(probe_->waitForTrack(static_cast<int>(track), 3000).has_value());
    QCOMPARE(boxes.Count(), 0);
}

QMARU_TEST_MAIN(TestSoundServerFaults)
#include "tst_soundserverfaults.moc"
