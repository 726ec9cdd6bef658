// How far the position the status line shows drifts from what the sink has played, over a
// minute of play, extrapolated to an hour: the second track's tone is heard for its first
// minute, so the tone's start and end on the sink's monitor mark 5 s and 65 s into the disc.
// Both edges lie inside the play, where a position read early or late shows as such; at the
// play's very start a lag would read as 0. Runs inside the
// test rig, on whichever sound server it has (tools/bench runs it on PulseAudio and on
// PipeWire). Prints one "figure<TAB>value" line per figure.

#include "DiscImage.h"
#include "PlayerBench.h"
#include "ToneEdges.h"
#include "ToneProbe.h"
#include "forms/Unit1.h"
#include "framework/TApplication.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "mci/TimeFormat.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

constexpr double kToneSeconds = 60;
constexpr int kFirstTrackSeconds = 5; // played before the measured tone begins
// Each edge is placed to within one listening window: the drift's resolution is two.
constexpr int kWindowMs = 20;

// Seconds into the disc: the shown position counts from its track's start.
double ShownSeconds() {
    const std::uint32_t tmsf = Form1->MediaPlayer1->Position();
    const double intoTrack = mci::TmsfMinute(tmsf) * 60.0 + mci::TmsfSecond(tmsf) +
                             mci::TmsfFrame(tmsf) / double(mci::kFramesPerSecond);
    return mci::TmsfTrack(tmsf) >= 2 ? kFirstTrackSeconds + intoTrack : intoTrack;
}

} // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(qmaru);
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Ｑ丸"));
    if (!bench::insideTheRig("bench_drift"))
        return 2;
    DiscImage::Layout layout;
    layout.lengths =
        QStringList{QStringLiteral("0:%1").arg(kFirstTrackSeconds, 2, 10, QLatin1Char('0')),
                    QStringLiteral("1:05")};
    layout.toneSeconds = kToneSeconds;
    const DiscImage disc(layout);
    QTemporaryDir folder;
    if (!bench::startPlayerOn("bench_drift", disc, folder.path()))
        return 1;
    ToneProbe probe;
    if (!probe.isReady()) {
        std::fprintf(stderr, "bench_drift: %s\n", probe.error().c_str());
        return 1;
    }
    QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
    const testsupport::ToneEdges edges = testsupport::ListenForToneEdges(
        probe, 2, int((kFirstTrackSeconds + kToneSeconds) * 1000) + 5000, ShownSeconds,
        [] { QCoreApplication::processEvents(); }, kWindowMs);
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
    if (std::isnan(edges.start) || std::isnan(edges.end)) {
        std::fprintf(stderr, "bench_drift: the tone's start or end was not heard\n");
        return 1;
    }
    // Shown minus played, at the end against the start.
    const double atStart = edges.start - kFirstTrackSeconds;
    const double drift = (edges.end - kFirstTrackSeconds - kToneSeconds) - atStart;
    std::printf("shown - played at the start\t%.0f\n", atStart * 1000);
    std::printf("resolution of one reading\t%d\n", 2 * kWindowMs);
    std::printf("drift over a minute\t%.0f\n", drift * 1000);
    std::printf("drift over an hour (extrapolated)\t%.0f\n", drift * 60 * 1000);
    std::printf("resolution of the hour figure\t%d\n", 2 * kWindowMs * 60);
    std::fflush(stdout);
    return 0;
}
