// Speed and memory of the CD audio driver, each figure beside its target. Runs inside the test
// rig (tests/rig/with-rig), which provides the sound server and the sink's monitor.

#include "BenchFigures.h"
#include "BenchRig.h"
#include "DiscImage.h"
#include "ToneProbe.h"
#include "cdaudio/OpenMedium.h"
#include "cdaudio/Player.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace cdaudio;
using testsupport::DiscImage;
using testsupport::ToneProbe;
using Clock = std::chrono::steady_clock;
using bench::cpuSeconds;
using bench::row;

namespace {

double pssMegabytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    long kb = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> kb;
            return static_cast<double>(kb) / 1024.0;
        }
        rollup.ignore(4096, '\n');
    }
    return -1;
}

std::string ms(std::optional<int> value) {
    return value ? std::to_string(*value) + " ms" : std::string("not heard");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!bench::insideTheRig("bench_cdaudio"))
        return 2;
    DiscImage::Layout layout;
    layout.lengths = QStringList{"1:00", "1:00", "1:00"};
    const DiscImage image(layout);
    if (!image.isValid()) {
        std::fprintf(stderr, "bench_cdaudio: %s\n", qPrintable(image.error()));
        return 1;
    }
    std::string error;
    auto medium = openMedium(image.cuePath().toStdString(), &error);
    if (!medium) {
        std::fprintf(stderr, "bench_cdaudio: %s\n", error.c_str());
        return 1;
    }
    Player player(std::move(medium));
    const Toc toc = *player.toc();

    // One status query, as a tick asks it: mode and position.
    constexpr int kQueries = 200000;
    const auto queryStart = Clock::now();
    long sink = 0;
    for (int i = 0; i < kQueries; ++i)
        sink += static_cast<long>(player.mode()) + player.position();
    const double queryUs =
        std::chrono::duration<double, std::micro>(Clock::now() - queryStart).count() / kQueries;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f us", queryUs);
    row("status query (mode + position), stopped", text, "<= 20 us (one tick)");

    std::optional<int> firstSound;
    std::optional<int> nextSound;
    double playingQueryUs = 0;
    {
        ToneProbe probe;
        if (!probe.isReady()) {
            std::fprintf(stderr, "bench_cdaudio: %s\n", probe.error().c_str());
            return 1;
        }
        probe.waitForSilence(2000);
        const auto playAt = Clock::now();
        player.play(toc.tracks[0].start);
        const auto listenAt = Clock::now();
        const auto heard = probe.waitForTrack(1, 3000);
        // waitForTrack() counts from its own call: add what play() itself took.
        if (heard)
            firstSound =
                *heard + static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              listenAt - playAt)
                                              .count());
        // Measures time on purpose: the queries are timed in the midst of a play, not its start.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        const auto queryPlaying = Clock::now();
        for (int i = 0; i < kQueries; ++i)
            sink += static_cast<long>(player.mode()) + player.position();
        playingQueryUs =
            std::chrono::duration<double, std::micro>(Clock::now() - queryPlaying).count() /
            kQueries;

        const auto nextAt = Clock::now();
        player.play(toc.tracks[2].start); // Next, as the forms do it
        const auto nextListenAt = Clock::now();
        const auto next = probe.waitForTrack(3, 3000);
        if (next)
            nextSound =
                *next + static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             nextListenAt - nextAt)
                                             .count());
        player.stop();
    }
    std::snprintf(text, sizeof text, "%.3f us", playingQueryUs);
    row("status query (mode + position), playing", text, "<= 20 us (one tick)");
    row("play -> first sound (sink monitor)", ms(firstSound), "<= 100 ms");
    row("next while playing -> new track heard", ms(nextSound), "<= 100 ms");

    // CPU and memory with nothing else in the process at work: no probe recording.
    player.play(toc.tracks[0].start);
    // Measures time on purpose: the start's read-ahead is left out, the memory is taken 20 s in,
    // and 30 s of play are counted.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuStart = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(18));
    const double pss = pssMegabytes();
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const double cpu = (cpuSeconds() - cpuStart) * 2; // 30 s of play, per minute
    player.stop();
    std::snprintf(text, sizeof text, "%.3f s", cpu);
    row("CPU per minute of playback", text, "<= 0.36 s");
    std::snprintf(text, sizeof text, "%.1f MB", pss);
    row("PSS while playing (bench process, QtCore)", text, "<= 25 MB (whole program)");
    return sink == -1 ? 1 : 0;
}
