#pragma once

#include "ToneProbe.h"

#include <cmath>
#include <functional>

namespace testsupport {

// A position as the player shows it, read just before a listening window.
struct ToneEdges {
    double start = NAN;   // shown as the track's tone began to be heard on the sink
    double end = NAN;     // shown as it stopped for good
    double startAt = NAN; // seconds after the call that the window hearing the start began
    double endAt = NAN;   // the same for the end
};

// Listens in `windowMs` windows until `track`'s tone has been heard and then been absent for
// `confirmMs` (a gap in the sound is not its end), calling `shown` before each window and
// `between` after it; whatever it saw after `timeoutMs`.
ToneEdges ListenForToneEdges(ToneProbe& probe, int track, int timeoutMs,
                             const std::function<double()>& shown,
                             const std::function<void()>& between, int windowMs = 40,
                             int confirmMs = 400);

} // namespace testsupport
