#include "DiscImage.h"
#include "ToneProbe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

constexpr int kTrackSeconds = 3;
constexpr qint64 kTrackBytes = kTrackSeconds * 75 * 2352;

QString sinkName() {
    const auto sink = qEnvironmentVariable("QMARU_TEST_SINK");
    return sink.isEmpty() ? QStringLiteral("T") : sink;
}

} // namespace

// Plays raw disc audio into the test sink through pacat, ended by its PID.
class Playback {
public:
    explicit Playback(const QString& file) {
        process_.start(QStringLiteral("pacat"),
                       {QStringLiteral("--playback"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=50"),
                        QStringLiteral("--device=") + sinkName(), file});
        process_.waitForStarted(5000);
    }
    ~Playback() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    bool running() const { return process_.state() == QProcess::Running; }
    void kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

class TestToneProbe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void silenceWhenNothingPlays();
    void recordsTheAskedLength_data();
    void recordsTheAskedLength();
    void hearsTheTrackPlaying_data();
    void hearsTheTrackPlaying();
    void followsTracksInOrder();
    void hearsPlaybackStop();
    void deadServerIsReportedNotHung();

private:
    // Writes tracks [first, last] of the disc as one raw file and returns its path.
    QString extract(int first, int last);

    std::unique_ptr<DiscImage> disc_;
    QTemporaryDir scratch_;
    std::unique_ptr<ToneProbe> probe_;
};

void TestToneProbe::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run inside tests/rig/with-rig");
    DiscImage::Layout layout;
    for (int track = 1; track <= 99; ++track)
        layout.lengths << QString::number(kTrackSeconds);
    disc_ = std::make_unique<DiscImage>(layout);
    QVERIFY2(disc_->isValid(), qPrintable(disc_->error()));
    QVERIFY(scratch_.isValid());
    probe_ = std::make_unique<ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
}

QString TestToneProbe::extract(int first, int last) {
    QFile bin(disc_->binPath());
    if (!bin.open(QIODevice::ReadOnly) || !bin.seek((first - 1) * kTrackBytes))
        return {};
    const auto path = scratch_.filePath(QStringLiteral("tracks-%1-%2.raw").arg(first).arg(last));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bin.read((last - first + 1) * kTrackBytes)) != (last - first + 1) * kTrackBytes)
        return {};
    return path;
}

void TestToneProbe::silenceWhenNothingPlays() {
    QVERIFY(probe_->silent(200));
    QCOMPARE(probe_->dominantTrack(200), 0);
    QVERIFY(probe_->waitForSilence(1000).has_value());
    QVERIFY(!probe_->waitForTrack(1, 300).has_value());
}

void TestToneProbe::recordsTheAskedLength_data() {
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("10 ms") << 10;
    QTest::newRow("50 ms") << 50;
    QTest::newRow("1 s") << 1000;
}

void TestToneProbe::recordsTheAskedLength() {
    QFETCH(int, milliseconds);
    const auto block = probe_->record(milliseconds);
    QCOMPARE(block.size(), std::size_t(2 * 44100 * milliseconds / 1000));
}

void TestToneProbe::hearsTheTrackPlaying_data() {
    QTest::addColumn<int>("track");
    for (const int track : {1, 2, 3, 42, 98, 99})
        QTest::addRow("track %d", track) << track;
}

void TestToneProbe::hearsTheTrackPlaying() {
    QFETCH(int, track);
    const auto file = extract(track, track);
    QVERIFY(!file.isEmpty());

    Playback playback(file);
    QVERIFY(playback.running());
    QVERIFY(probe_->waitForTrack(track, 5000).has_value());
    QCOMPARE(probe_->dominantTrack(200), track);
    QVERIFY(!probe_->silent(100));
    QVERIFY(!probe_->waitForTrack(track + 1, 200).has_value());
}

void TestToneProbe::followsTracksInOrder() {
    const auto file = extract(4, 6);
    QVERIFY(!file.isEmpty());

    Playback playback(file);
    QVERIFY(probe_->waitForTrack(4, 5000).has_value());
    // The probe answers from what comes after the question: 5 follows 4, 6 follows 5, and
    // once 6 is heard, 4 never comes back.
    const auto fifth = probe_->waitForTrack(5, 2 * kTrackSeconds * 1000);
    QVERIFY(fifth.has_value());
    QVERIFY(*fifth > 0);
    QVERIFY(probe_->waitForTrack(6, 2 * kTrackSeconds * 1000).has_value());
    QVERIFY(!probe_->waitForTrack(4, kTrackSeconds * 1000 / 2).has_value());
    QVERIFY(probe_->waitForSilence(2 * kTrackSeconds * 1000).has_value());
}

void TestToneProbe::hearsPlaybackStop() {
    const auto file = extract(10, 10);
    Playback playback(file);
    QVERIFY(probe_->waitForTrack(10, 5000).has_value());
    playback.kill();
    QVERIFY(probe_->waitForSilence(2000).has_value());
    QVERIFY(probe_->silent(200));
}

void TestToneProbe::deadServerIsReportedNotHung() {
    QTemporaryDir nowhere;
    const auto saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + nowhere.filePath(QStringLiteral("native")).toLocal8Bit());
    ToneProbe dead;
    qputenv("PULSE_SERVER", saved);

    QVERIFY(!dead.isReady());
    QVERIFY(!dead.error().empty());
    QCOMPARE(dead.dominantTrack(50), ToneProbe::kNoRecording);
    QVERIFY(!dead.silent(50));
    QVERIFY(dead.record(50).empty());
    QVERIFY(!dead.waitForTrack(1, 100).has_value());
}

QTEST_GUILESS_MAIN(TestToneProbe)
#include "tst_toneprobe.moc"
