// The real player on generated disc images into the rig's PulseAudio server, checked by
// listening to the sink's monitor: track n plays the tone 300 + 100 n Hz. With
// $QMARU_TEST_MEDIUM=drive the images are played from the simulated drive.

#include "DiscImage.h"
#include "FakeMedium.h"
#include "RigProbe.h"
#include "TestMedium.h"
#include "ToneAnalysis.h"
#include "ToneProbe.h"
#include "cdaudio/OpenMedium.h"
#include "cdaudio/Player.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <mutex>
#include <vector>

using namespace cdaudio;
using cdaudio::test::FakeMedium;
using testsupport::DiscImage;
using testsupport::ToneAnalysis;
using testsupport::ToneProbe;

namespace {

// Records the play-ended callbacks.
class EndLog {
public:
    std::function<void(bool)> callback() {
        return [this](bool finished) {
            const std::lock_guard lock(mutex_);
            ends_.push_back(finished);
        };
    }
    std::vector<bool> ends() const {
        const std::lock_guard lock(mutex_);
        return ends_;
    }
    std::size_t count() const { return ends().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<bool> ends_;
};

constexpr int kFrames = kFramesPerSecond;

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playsTrack_data();
    void playsTrack();
    void noGapAtTrackBoundary();
    void endOfDisc_data();
    void endOfDisc();
    void stopKeepsPosition();
    void seekThenPlay();
    void positionFollowsSound();
    void playWhilePlaying();
    void readErrorsPlaySilence();

private:
    std::unique_ptr<Player> open(const DiscImage& image, EndLog* log = nullptr);
    std::unique_ptr<ToneProbe> probe_;
};

void TestPlayback::initTestCase() {
    QMARU_LISTEN_TO_RIG_SINK(probe_);
}

std::unique_ptr<Player> TestPlayback::open(const DiscImage& image, EndLog* log) {
    std::string error;
    auto medium = openMedium(testmedium::Insert(image.cuePath()).toStdString(), &error);
    if (!medium)
        qWarning("%s", error.c_str());
    auto player = std::make_unique<Player>(std::move(medium));
    if (log)
        player->setPlayEndedCallback(log->callback());
    return player;
}

void TestPlayback::playsTrack_data() {
    QTest::addColumn<int>("track");
    QTest::addColumn<double>("pregap");
    QTest::newRow("track 1") << 1 << 0.0;
    QTest::newRow("track 3") << 3 << 0.0;
    QTest::newRow("track 4 after pregaps") << 4 << 1.0;
}

void TestPlayback::playsTrack() {
    QFETCH(int, track);
    QFETCH(double, pregap);
    const DiscImage image(DiscImage::Layout{{"3", "3", "3", "3"}, pregap, 0, -1, {}});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    auto player = open(image);
    const auto toc = player->toc();
    QVERIFY(toc);
    QCOMPARE(player->play(toc->tracks[track - 1].start), Result::Ok);
    QCOMPARE(player->mode(), Mode::Playing);
    QVERIFY2(probe_->waitForTrack(track, 3000), "the track's tone was not heard");
    QCOMPARE(probe_->dominantTrack(300), track);
    QCOMPARE(player->stop(), Result::Ok);
    QCOMPARE(player->mode(), Mode::Stopped);
    QVERIFY(probe_->waitForSilence(1000));
}

void TestPlayback::noGapAtTrackBoundary() {
    const DiscImage image(QStringList{"2", "2"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    auto player = open(image);
    QCOMPARE(player->play(2 * kFrames - 45), Result::Ok); // 0.6 s before track 2
    QVERIFY(probe_->waitForTrack(1, 3000));
    const auto sound = probe_->record(1200);
    QVERIFY(!sound.empty());
    const auto crossing = ToneAnalysis::crossing(sound, 1);
    QVERIFY2(crossing.silentAtMs < 0,
             qPrintable(QStringLiteral("silence at %1 ms").arg(crossing.silentAtMs)));
    QVERIFY2(!crossing.cameBack, "track 1 came back after track 2");
    QVERIFY(crossing.crossedAtMs >= 0);
}

void TestPlayback::endOfDisc_data() {
    QTest::addColumn<double>("dataSeconds");
    QTest::newRow("audio only") << 0.0;
    QTest::newRow("data track last") << 2.0;
}

void TestPlayback::endOfDisc() {
    QFETCH(double, dataSeconds);
    const DiscImage image(DiscImage::Layout{{"1", "1.5"}, 0, dataSeconds, -1, {}});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    EndLog log;
    auto player = open(image, &log);
    const auto toc = player->toc();
    QVERIFY(toc);
    const Track& last = toc->tracks[1];
    QCOMPARE(player->play(last.start), Result::Ok);
    QVERIFY(probe_->waitForTrack(2, 3000));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(), std::size_t{1}, 5000);
    QCOMPARE(log.ends().front(), true);
    QCOMPARE(player->mode(), Mode::Stopped);
    QCOMPARE(player->position(), last.start + last.length - 1);
    QVERIFY(probe_->waitForSilence(1000));
    QVERIFY(probe_->silent(300)); // the data track is not played
}

void TestPlayback::stopKeepsPosition() {
    const DiscImage image(QStringList{"4", "4"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    EndLog log;
    auto player = open(image, &log);
    QCOMPARE(player->play(0), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    // Well into track 1, far from both its ends.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= kFrames / 2, 3000);
    QCOMPARE(player->stop(), Result::Ok);
    QCOMPARE(player->mode(), Mode::Stopped);
    QCOMPARE(log.ends(), std::vector<bool>{false});
    const Lsn stoppedAt = player->position();
    QVERIFY2(stoppedAt > 20 && stoppedAt < 4 * kFrames, qPrintable(QString::number(stoppedAt)));
    // The sink's monitor passes on what the sink played a little behind it: the last of the
    // tone may reach the probe after stop() returned. Then nothing more plays.
    QVERIFY(probe_->waitForSilence(1000));
    QVERIFY(probe_->silent(300));
    QCOMPARE(player->position(), stoppedAt);

    // Play without a start resumes there, not at the start of the disc, nor where the reader
    // had got to (seconds ahead): no further on than the time since then could have played,
    // give or take the sink's period the server's timing is told in.
    QElapsedTimer sinceResume;
    sinceResume.start();
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    const Lsn resumed = player->position();
    const auto couldPlay = static_cast<Lsn>(sinceResume.elapsed() * kFrames / 1000);
    QVERIFY2(resumed >= stoppedAt && resumed <= stoppedAt + couldPlay + kFrames / 4,
             qPrintable(QStringLiteral("%1 after %2, %3 frames later")
                            .arg(resumed)
                            .arg(stoppedAt)
                            .arg(couldPlay)));
}

void TestPlayback::seekThenPlay() {
    const DiscImage image(QStringList{"2", "2", "3"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    EndLog log;
    auto player = open(image, &log);
    const Lsn target = player->toc()->tracks[2].start + 10;
    QCOMPARE(player->play(0), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    QCOMPARE(player->seek(target), Result::Ok);
    QCOMPARE(player->mode(), Mode::Stopped);
    QCOMPARE(player->position(), target);
    QCOMPARE(log.ends(), std::vector<bool>{false});
    QVERIFY(probe_->waitForSilence(1000));
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(3, 3000));
    QVERIFY(player->position() >= target);
}

void TestPlayback::positionFollowsSound() {
    const DiscImage image(QStringList{"3", "3"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    auto player = open(image);
    const Lsn boundary = player->toc()->tracks[1].start;
    QCOMPARE(player->play(boundary - kFrames), Result::Ok); // 1 s before track 2
    QVERIFY(probe_->waitForTrack(1, 3000));
    // The reader is seconds ahead by now; the position must not be.
    const Lsn before = player->position();
    QVERIFY2(before >= boundary - kFrames && before < boundary,
             qPrintable(QString::number(before)));
    QVERIFY(probe_->waitForTrack(2, 3000));
    const Lsn heard = player->position();
    QVERIFY2(heard >= boundary - 8 && heard < boundary + kFrames / 2,
             qPrintable(
                 QStringLiteral("track 2 heard at %1, it starts at %2").arg(heard).arg(boundary)));
    // And it keeps moving with the sound.
    Lsn previous = heard;
    for (int i = 0; i < 5; ++i) {
        // Measures time on purpose: looks as far apart as a status line's ticks, each of which
        // must see the position on.
        QTest::qWait(150);
        const Lsn now = player->position();
        QVERIFY2(now > previous, qPrintable(QStringLiteral("%1 then %2").arg(previous).arg(now)));
        previous = now;
    }
}

void TestPlayback::playWhilePlaying() {
    const DiscImage image(QStringList{"4", "2", "4"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    EndLog log;
    auto player = open(image, &log);
    QCOMPARE(player->play(0), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    // Far enough from the start that a play starting over would show.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= kFrames / 4, 3000);
    const Lsn before = player->position();
    QCOMPARE(player->play(std::nullopt), Result::Ok); // keeps playing, no jump
    QCOMPARE(player->mode(), Mode::Playing);
    QVERIFY(player->position() >= before);
    QCOMPARE(probe_->dominantTrack(200), 1);
    QCOMPARE(log.count(), std::size_t{0});

    const Lsn third = player->toc()->tracks[2].start;
    QCOMPARE(player->play(third), Result::Ok);      // jumps
    QCOMPARE(log.ends(), std::vector<bool>{false}); // the first play was superseded
    QVERIFY(probe_->waitForTrack(3, 1000));
    QCOMPARE(probe_->dominantTrack(300), 3); // nothing stale from track 1 after the jump
    QVERIFY(player->position() >= third);
}

void TestPlayback::readErrorsPlaySilence() {
    auto control = std::make_shared<FakeMedium::Control>();
    control->toc = FakeMedium::makeToc({2 * kFrames, 2 * kFrames, 2 * kFrames});
    control->badFirst = 2 * kFrames; // the first second of track 2
    control->badLast = 3 * kFrames - 1;
    EndLog log;
    Player player(std::make_unique<FakeMedium>(control));
    player.setPlayEndedCallback(log.callback());
    QCOMPARE(player.play(kFrames), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    QVERIFY(probe_->waitForSilence(3000));
    QCOMPARE(player.mode(), Mode::Playing);
    QVERIFY(probe_->waitForTrack(2, 3000)); // the readable rest of track 2
    QVERIFY(probe_->waitForTrack(3, 4000));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(), std::size_t{1}, 5000);
    QCOMPARE(log.ends().front(), true);
    const std::lock_guard lock(control->mutex);
    QVERIFY(control->failedReads > 0);
}

QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
