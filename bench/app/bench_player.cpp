// The player window's own costs, in-process: one tick (TimerTimer) stopped and playing, and
// Next while playing until the new track is heard on the sink's monitor. Runs inside the test
// rig (tests/rig/with-rig). Prints one "figure<TAB>value" line per figure.

#include "ButtonClick.h"
#include "DiscImage.h"
#include "PlayerBench.h"
#include "ToneProbe.h"
#include "forms/Unit1.h"
#include "framework/TApplication.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"
#include "mci/TimeFormat.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using testsupport::DiscImage;
using testsupport::ToneProbe;
using Clock = std::chrono::steady_clock;

namespace {

// Microseconds per TimerTimer call, over `calls` calls, with events let through between
// batches so the label's repaints (if any) are paid for too.
double TickMicroseconds(int calls) {
    constexpr int kBatch = 100;
    const auto start = Clock::now();
    for (int i = 0; i < calls; i += kBatch) {
        for (int j = 0; j < kBatch; ++j)
            Form1->TimerTimer(nullptr);
        QCoreApplication::processEvents();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(qmaru);
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Ｑ丸"));
    if (!bench::insideTheRig("bench_player"))
        return 2;
    DiscImage::Layout layout;
    layout.lengths = QStringList{"1:00", "1:00", "1:00", "1:00", "1:00", "1:00"};
    const DiscImage disc(layout);
    QTemporaryDir folder;
    if (!bench::startPlayerOn("bench_player", disc, folder.path()))
        return 1;
    Form1->Timer->SetEnabled(false); // the bench calls the tick itself

    constexpr int kCalls = 20000;
    TickMicroseconds(1000); // warm up
    std::printf("tick stopped\t%.2f\n", TickMicroseconds(kCalls));

    ToneProbe probe;
    if (!probe.isReady()) {
        std::fprintf(stderr, "bench_player: %s\n", probe.error().c_str());
        return 1;
    }
    Click(Form1->SpeedButton_Play);
    if (!probe.waitForTrack(1, 3000)) {
        std::fprintf(stderr, "bench_player: the first track was not heard\n");
        return 1;
    }
    // Measures time on purpose: the tick is timed in the midst of a play, not its start.
    QTest::qWait(300);
    std::printf("tick playing\t%.2f\n", TickMicroseconds(kCalls));

    // Next while playing, from the middle of each track to the next one.
    std::vector<double> next;
    for (unsigned track = 1; track < 6; ++track) {
        Form1->MediaPlayer1->SetPosition(mci::MakeTmsf(track, 0, 20, 0));
        Click(Form1->SpeedButton_Play);
        if (!probe.waitForTrack(static_cast<int>(track), 3000))
            continue;
        // Measures time on purpose: Next is timed from the midst of a play, not its start.
        QTest::qWait(400);
        const auto clickAt = Clock::now();
        Click(Form1->SpeedButton_Next);
        const auto listenAt = Clock::now();
        const auto heard = probe.waitForTrack(static_cast<int>(track) + 1, 3000);
        if (heard)
            next.push_back(*heard +
                           std::chrono::duration<double, std::milli>(listenAt - clickAt).count());
    }
    Click(Form1->SpeedButton_Stop);
    std::printf("next heard\t%.0f\n", Median(next));
    std::fflush(stdout);
    return next.empty() ? 1 : 0;
}
