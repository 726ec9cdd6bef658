// Faults of the disc under a play, seen through the player window with the rig's sound server:
// sectors that cannot be read, a drive that goes away, an image file cut short or deleted.
// Whatever happens underneath, the commands keep answering, nothing is raised and the sound
// is what the disc still gives.

#include "ButtonClick.h"
#include "CommandTimings.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "FakeMedium.h"
#include "PlayerStartUp.h"
#include "RigProbe.h"
#include "TestMain.h"
#include "ToneProbe.h"
#include "forms/Unit1.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "mci/CdAudioDevice.h"
#include "mci/TimeFormat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <memory>

using cdaudio::Lsn;
using cdaudio::Medium;
using cdaudio::test::FakeMedium;
using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

constexpr Lsn kSecond = cdaudio::kFramesPerSecond;
constexpr qint64 kSectorBytes = cdaudio::kSectorBytes;

// Runs every query (and, with `commands`, every command) for `ms`, timing each. Measures time
// on purpose: it asks as the window's ticks would, all through what the drive does meanwhile.
void KeepAsking(CommandTimings& timings, int ms, bool commands = false) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (commands)
            timings.AllCommands();
        else
            timings.AllQueries();
        QTest::qWait(50);
    }
}

enum class Gone { ReadsFail, NoDisc, ReadsFailThenNoDisc, DoorOpens };
enum class Cut { Truncated, BinDeleted, BothDeleted };

} // namespace

Q_DECLARE_METATYPE(Gone)
Q_DECLARE_METATYPE(Cut)

class TestMediumFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readErrorsAreSilence_data();
    void readErrorsAreSilence();
    void driveGoesAway_data();
    void driveGoesAway();
    void imageFileCutDuringPlay_data();
    void imageFileCutDuringPlay();

private:
    std::shared_ptr<FakeMedium::Control> LoadFake(std::initializer_list<Lsn> lengths);
    void LoadImage(const QString& cuePath);

    DiscImage disc_{QStringList{"0:20", "0:20"}};
    QTemporaryDir folder_;
    std::unique_ptr<ToneProbe> probe_;
};

void TestMediumFaults::initTestCase() {
    QMARU_LISTEN_TO_RIG_SINK(probe_);
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    StartPlayerOn(folder_.path(), disc_.cuePath());
    if (QTest::currentTestFailed())
        return;
}

void TestMediumFaults::init() {
    Click(Form1->SpeedButton_Stop);
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

void TestMediumFaults::cleanup() {
    Click(Form1->SpeedButton_Stop);
    mci::CdAudioDevice::SetMediumSourceForTesting({});
    LoadImage(disc_.cuePath());
}

std::shared_ptr<FakeMedium::Control>
TestMediumFaults::LoadFake(std::initializer_list<Lsn> lengths) {
    auto control = std::make_shared<FakeMedium::Control>();
    control->toc = FakeMedium::makeToc(lengths);
    mci::CdAudioDevice::SetMediumSourceForTesting(
        [control](std::string*) -> std::unique_ptr<Medium> {
            return std::make_unique<FakeMedium>(control);
        });
    Form1->MediaPlayer1->Open();
    mci::CdAudioDevice::SetMediumSourceForTesting({});
    return control;
}

void TestMediumFaults::LoadImage(const QString& cuePath) {
    qputenv("QMARU_CDROM", cuePath.toUtf8());
    Form1->MediaPlayer1->Open();
}

void TestMediumFaults::readErrorsAreSilence_data() {
    QTest::addColumn<Lsn>("badFirst");
    QTest::addColumn<Lsn>("badLast");
    QTest::addColumn<int>("trackAfter"); // heard again once the bad sectors are passed
    QTest::newRow("three seconds inside track 1") << 4 * kSecond << 7 * kSecond << 1;
    QTest::newRow("across the start of track 2") << 9 * kSecond << 13 * kSecond - 1 << 2;
}

// The sectors that cannot be read play as silence, the play goes on past them.
void TestMediumFaults::readErrorsAreSilence() {
    QFETCH(Lsn, badFirst);
    QFETCH(Lsn, badLast);
    QFETCH(int, trackAfter);
    ErrorBoxWatcher boxes;
    auto control = LoadFake({11 * kSecond, 20 * kSecond});
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    {
        const std::lock_guard lock(control->mutex);
        control->badFirst = badFirst;
        control->badLast = badLast;
    }
    Form1->MediaPlayer1->SetPosition(mci::MakeTmsf(1, 0, 1, 0));
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(1, 3000).has_value());

    // Silence where the bad sectors are, well before they would have ended.
    const int silenceInMs = (badLast - kSecond) * 1000 / kSecond;
    QVERIFY(probe_->waitForSilence(silenceInMs).has_value());
    CommandTimings timings;
    timings.AllQueries();
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    QVERIFY(probe_->waitForTrack(trackAfter, 6000).has_value());
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    QCOMPARE(mci::TmsfTrack(Form1->MediaPlayer1->Position()), unsigned(trackAfter));
    timings.AllQueries();
    QVERIFY2(timings.Overruns().isEmpty(), qPrintable(timings.Overruns().join(u'\n')));
    QCOMPARE(boxes.Count(), 0);
    const std::lock_guard lock(control->mutex);
    QVERIFY(control->failedReads > 0);
}

void TestMediumFaults::driveGoesAway_data() {
    QTest::addColumn<Gone>("gone");
    QTest::addColumn<int>("mode"); // TMPModes afterwards
    QTest::addColumn<QString>("line");
    QTest::newRow("every read fails") << Gone::ReadsFail << int(mpPlaying) << QString();
    QTest::newRow("no disc any more") << Gone::NoDisc << int(mpNotReady) << QString();
    QTest::newRow("reads fail, then no disc")
        << Gone::ReadsFailThenNoDisc << int(mpNotReady) << QString();
    QTest::newRow("the door opens") << Gone::DoorOpens << int(mpOpen) << QStringLiteral("No CD");
}

// The drive stops giving anything in the middle of a play: silence, the mode says what the
// drive reports, and every command keeps answering.
void TestMediumFaults::driveGoesAway() {
    QFETCH(Gone, gone);
    QFETCH(int, mode);
    QFETCH(QString, line);
    ErrorBoxWatcher boxes;
    auto control = LoadFake({30 * kSecond, 30 * kSecond});
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(1, 3000).has_value());

    auto failReads = [&] {
        const std::lock_guard lock(control->mutex);
        control->badFirst = 0;
        control->badLast = std::numeric_limits<Lsn>::max() / 2;
    };
    const auto failedReads = [&] {
        const std::lock_guard lock(control->mutex);
        return control->failedReads;
    };
    const int failedBefore = failedReads();
    if (gone == Gone::ReadsFail || gone == Gone::ReadsFailThenNoDisc)
        failReads();
    if (gone == Gone::ReadsFailThenNoDisc) // the disc goes once the player has met the failures
        QTRY_VERIFY_WITH_TIMEOUT(failedReads() > failedBefore, 5000);
    if (gone == Gone::NoDisc || gone == Gone::ReadsFailThenNoDisc)
        control->set(Medium::Tray::ClosedEmpty, true);
    if (gone == Gone::DoorOpens)
        control->set(Medium::Tray::Open, true);

    CommandTimings timings;
    QVERIFY(probe_->waitForSilence(4500).has_value());
    KeepAsking(timings, 1500);
    QTRY_COMPARE_WITH_TIMEOUT(int(Form1->MediaPlayer1->Mode()), mode, 3000);
    if (!line.isEmpty())
        QTRY_COMPARE(Form1->Label_Window->Caption(), line);
    KeepAsking(timings, 2500, true);
    if (mode != mpPlaying)
        QCOMPARE(int(Form1->MediaPlayer1->Mode()), mode); // commands cannot conjure a disc
    QVERIFY(probe_->silent(500));
    QVERIFY(timings.Count() > 0);
    QVERIFY2(timings.Overruns().isEmpty(), qPrintable(timings.Overruns().join(u'\n')));
    QCOMPARE(boxes.Count(), 0);

    // The drive comes back with its disc: the player plays it again.
    {
        const std::lock_guard lock(control->mutex);
        control->badFirst = control->badLast = -1;
    }
    control->set(Medium::Tray::ClosedWithDisc, true);
    QTRY_COMPARE_WITH_TIMEOUT(Form1->MediaPlayer1->Mode() == mpStopped ||
                                  Form1->MediaPlayer1->Mode() == mpPlaying,
                              true, 3000);
    Form1->MediaPlayer1->SetPosition(1);
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(1, 3000).has_value());
    QCOMPARE(boxes.Count(), 0);
}

void TestMediumFaults::imageFileCutDuringPlay_data() {
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<int>("mode"); // TMPModes once the cut is noticed
    QTest::newRow(".bin cut to 5 s") << Cut::Truncated << int(mpPlaying);
    // Every file of the disc is watched: its audio gone is a disc that no longer reads.
    QTest::newRow(".bin deleted") << Cut::BinDeleted << int(mpNotReady);
    QTest::newRow(".cue and .bin deleted") << Cut::BothDeleted << int(mpNotReady);
}

// The image file changes under a play: no crash, no hang; what can still be read plays, the
// rest is silence, and no old audio comes back in its place.
void TestMediumFaults::imageFileCutDuringPlay() {
    QFETCH(Cut, cut);
    QFETCH(int, mode);
    ErrorBoxWatcher boxes;
    DiscImage::Layout layout;
    layout.lengths = QStringList{"0:20", "0:20"};
    DiscImage image(layout, QStringLiteral("cut"));
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    LoadImage(image.cuePath());
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    Click(Form1->SpeedButton_Play);
    QVERIFY(probe_->waitForTrack(1, 3000).has_value());
    QElapsedTimer since;
    since.start();

    switch (cut) {
    case Cut::Truncated:
        QVERIFY(QFile::resize(image.binPath(), 5 * kSecond * kSectorBytes));
        break;
    case Cut::BinDeleted:
        QVERIFY(QFile::remove(image.binPath()));
        break;
    case Cut::BothDeleted:
        QVERIFY(QFile::remove(image.binPath()));
        QVERIFY(QFile::remove(image.cuePath()));
        break;
    }

    CommandTimings timings;
    if (cut == Cut::Truncated) {
        // Up to the cut the tone, after it silence: never the last block again.
        QVERIFY(probe_->waitForSilence(8000).has_value());
        QVERIFY2(since.elapsed() > 3500, "silent before the cut");
        KeepAsking(timings, 1000);
        QVERIFY(probe_->silent(1500));
    } else {
        // The change is noticed, the disc read again and found gone; the ticks go on asking.
        KeepAsking(timings, 1500);
        QVERIFY(probe_->waitForSilence(1000).has_value());
    }
    QTRY_COMPARE_WITH_TIMEOUT(int(Form1->MediaPlayer1->Mode()), mode, 3000);
    KeepAsking(timings, 2000, true);
    QVERIFY(timings.Count() > 0);
    QVERIFY2(timings.Overruns().isEmpty(), qPrintable(timings.Overruns().join(u'\n')));
    QCOMPARE(boxes.Count(), 0);
    if (cut == Cut::Truncated) {
        // Track 2 is beyond the cut: a play there is silence, and still answers.
        Form1->MediaPlayer1->SetPosition(mci::MakeTmsf(2, 0, 0, 0));
        Click(Form1->SpeedButton_Play);
        QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
        QVERIFY(probe_->silent(1000));
    }
}

QMARU_TEST_MAIN(TestMediumFaults)
#include "tst_mediumfaults.moc"
