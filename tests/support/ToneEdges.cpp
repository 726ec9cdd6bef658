#include "ToneEdges.h"

#include <chrono>
#include <cstdio>

namespace testsupport {

ToneEdges ListenForToneEdges(ToneProbe& probe, int track, int timeoutMs,
                             const std::function<double()>& shown,
                             const std::function<void()>& between, int windowMs, int confirmMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ToneEdges edges;
    bool heard = false;
    double candidateEnd = NAN;
    int quietWindows = 0;
    while (Clock::now() < deadline) {
        between();
        const double at = shown();
        if (probe.dominantTrack(windowMs) == track) {
            if (!heard)
                edges.start = at;
            else if (!std::isnan(candidateEnd))
                std::fprintf(stderr, "a gap in the sound at %.3f s\n", candidateEnd);
            heard = true;
            candidateEnd = NAN;
            quietWindows = 0;
        } else if (heard) {
            if (std::isnan(candidateEnd))
                candidateEnd = at;
            if (++quietWindows * windowMs >= confirmMs) {
                edges.end = candidateEnd;
                break;
            }
        }
    }
    return edges;
}

} // namespace testsupport
