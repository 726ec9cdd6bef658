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
    double candidateEndAt = NAN;
    int quietWindows = 0;
    const auto began = Clock::now();
    while (Clock::now() < deadline) {
        between();
        const double at = shown();
        const double when = std::chrono::duration<double>(Clock::now() - began).count();
        if (probe.dominantTrack(windowMs) == track) {
            if (!heard) {
                edges.start = at;
                edges.startAt = when;
            } else if (!std::isnan(candidateEnd))
                std::fprintf(stderr, "a gap in the sound at %.3f s\n", candidateEnd);
            heard = true;
            candidateEnd = NAN;
            quietWindows = 0;
        } else if (heard) {
            if (std::isnan(candidateEnd)) {
                candidateEnd = at;
                candidateEndAt = when;
            }
            if (++quietWindows * windowMs >= confirmMs) {
                edges.end = candidateEnd;
                edges.endAt = candidateEndAt;
                break;
            }
        }
    }
    return edges;
}

} // namespace testsupport
