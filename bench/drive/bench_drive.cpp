// The CD audio driver on the simulated drive (tests/fakedrive, loaded with LD_PRELOAD): play to
// first sound after a one-second spin-up, and CPU per minute of playback read through paranoia.
// The drive's own emulation runs in this process too, so the CPU figure is an upper bound.
// Runs inside the test rig; tools/bench starts it with the preload set.

#include "BenchFigures.h"
#include "BenchRig.h"
#include "DiscImage.h"
#include "DriveControl.h"
#include "ToneProbe.h"
#include "cdaudio/OpenMedium.h"
#include "cdaudio/Player.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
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

int msSince(Clock::time_point at) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at).count());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!bench::insideTheRig("bench_drive"))
        return 2;
    DriveControl drive;
    if (!drive.isActive()) {
        std::fprintf(stderr, "bench_drive: run it with LD_PRELOAD=%s\n",
                     qPrintable(DriveControl::preload()));
        return 2;
    }
    const DiscImage image(QStringList{"1:00", "1:00"});
    if (!image.isValid()) {
        std::fprintf(stderr, "bench_drive: %s\n", qPrintable(image.error()));
        return 1;
    }
    drive.insert(image.cuePath());
    drive.setSpinUp(1000, 500);
    std::string error;
    auto medium = openMedium(drive.node().toStdString(), &error);
    if (!medium) {
        std::fprintf(stderr, "bench_drive: %s\n", error.c_str());
        return 1;
    }
    Player player(std::move(medium));
    if (!player.toc()) {
        std::fprintf(stderr, "bench_drive: the drive shows no disc\n");
        return 1;
    }
    const Toc toc = *player.toc();

    std::optional<int> firstSound;
    {
        ToneProbe probe;
        if (!probe.isReady()) {
            std::fprintf(stderr, "bench_drive: %s\n", probe.error().c_str());
            return 1;
        }
        probe.waitForSilence(2000);
        drive.spinDown(); // as it would once idle after the open's read
        const auto playAt = Clock::now();
        player.play(toc.tracks[0].start);
        const int playMs = msSince(playAt);
        if (const auto heard = probe.waitForTrack(1, 5000))
            firstSound = *heard + playMs;
        player.stop();
    }
    row("play -> first sound, 1 s spin-up (drive)",
        firstSound ? std::to_string(*firstSound) + " ms" : std::string("not heard"),
        "1 s + the image's figure");

    // Spun up and reading through paranoia, with nothing else in the process at work.
    drive.setSpinUp(0, 0);
    player.play(toc.tracks[0].start);
    // Measures time on purpose: the start's read-ahead is left out, then 30 s of play counted.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuStart = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const double cpu = (cpuSeconds() - cpuStart) * 2;
    player.stop();
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", cpu);
    row("CPU per minute of playback, paranoia (drive)", text, "<= 0.25 s");
    return 0;
}
