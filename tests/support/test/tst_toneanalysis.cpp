#include "ToneAnalysis.h"

#include <QTest>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using testsupport::ToneAnalysis;

namespace {

struct Tone {
    double hz;
    double amplitude; // full scale = 1
};

std::vector<std::int16_t> synthesize(const std::vector<Tone>& tones, int milliseconds,
                                     double noise = 0) {
    const int frames = ToneAnalysis::kSampleRate * milliseconds / 1000;
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (int i = 0; i < frames; ++i) {
        double v = noise * uniform(random);
        for (const auto& t : tones)
            v += t.amplitude *
                 std::sin(2 * std::numbers::pi * t.hz * i / ToneAnalysis::kSampleRate + 0.3);
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return out;
}

} // namespace

class TestToneAnalysis : public QObject {
    Q_OBJECT

private slots:
    void dominantTrack_data();
    void dominantTrack();
    void shareOfPureTone_data();
    void shareOfPureTone();
    void level();
};

void TestToneAnalysis::dominantTrack_data() {
    QTest::addColumn<std::vector<Tone>>("tones");
    QTest::addColumn<double>("noise");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("expected");

    const auto tone = [](int track, double amplitude = 0.25) {
        return Tone{ToneAnalysis::toneOf(track), amplitude};
    };
    for (const int ms : {20, 50, 1000}) {
        for (const int track : {1, 2, 12, 50, 98, 99}) {
            QTest::addRow("track %d, %d ms", track, ms)
                << std::vector{tone(track)} << 0.0 << ms << track;
        }
        // Neighbouring tones are 100 Hz apart: the louder one must win even in 20 ms.
        QTest::addRow("track 3 over a quieter 4, %d ms", ms)
            << std::vector{tone(3), tone(4, 0.08)} << 0.0 << ms << 3;
        QTest::addRow("track 4 over a quieter 3, %d ms", ms)
            << std::vector{tone(3, 0.08), tone(4)} << 0.0 << ms << 4;
        QTest::addRow("track 7 in faint noise, %d ms", ms)
            << std::vector{tone(7)} << 0.02 << ms << 7;
        QTest::addRow("silence, %d ms", ms) << std::vector<Tone>{} << 0.0 << ms << 0;
        QTest::addRow("hiss below -60 dBFS, %d ms", ms) << std::vector<Tone>{} << 0.0012 << ms << 0;
        QTest::addRow("loud noise, %d ms", ms) << std::vector<Tone>{} << 0.5 << ms << -1;
        QTest::addRow("two equal tones far apart plus noise, %d ms", ms)
            << std::vector{tone(2, 0.1), tone(60, 0.1)} << 0.3 << ms << -1;
    }
    QTest::newRow("between tracks 1 and 2") << std::vector{Tone{450, 0.25}} << 0.0 << 50 << -1;
    QTest::newRow("below track 1") << std::vector{Tone{150, 0.25}} << 0.0 << 50 << -1;
    QTest::newRow("above track 99") << std::vector{Tone{12000, 0.25}} << 0.0 << 50 << -1;
}

void TestToneAnalysis::dominantTrack() {
    QFETCH(std::vector<Tone>, tones);
    QFETCH(double, noise);
    QFETCH(int, milliseconds);
    QFETCH(int, expected);

    QCOMPARE(ToneAnalysis::dominantTrack(synthesize(tones, milliseconds, noise)), expected);
}

void TestToneAnalysis::shareOfPureTone_data() {
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("milliseconds");
    for (const int track : {1, 5, 99})
        for (const int ms : {20, 50, 200})
            QTest::addRow("track %d, %d ms", track, ms) << track << ms;
}

void TestToneAnalysis::shareOfPureTone() {
    QFETCH(int, track);
    QFETCH(int, milliseconds);

    const auto block = synthesize({{ToneAnalysis::toneOf(track), 0.25}}, milliseconds);
    QVERIFY(ToneAnalysis::share(block, ToneAnalysis::toneOf(track)) > 0.9);
    QVERIFY(ToneAnalysis::share(block, ToneAnalysis::toneOf(track + 1)) < 0.05);
    QVERIFY(ToneAnalysis::share(block, ToneAnalysis::toneOf(track - 1)) < 0.05);
}

void TestToneAnalysis::level() {
    QCOMPARE(ToneAnalysis::level(synthesize({}, 50)), 0.0);
    // A sine of amplitude A has an RMS of A / sqrt(2).
    const double rms = ToneAnalysis::level(synthesize({{1000, 0.5}}, 100));
    QVERIFY2(std::abs(rms - 0.5 / std::sqrt(2.0)) < 0.005, QByteArray::number(rms));
    QCOMPARE(ToneAnalysis::level({}), 0.0);
}

QTEST_APPLESS_MAIN(TestToneAnalysis)
#include "tst_toneanalysis.moc"
