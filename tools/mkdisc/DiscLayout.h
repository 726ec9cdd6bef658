#pragma once

#include "Options.h"

#include <vector>

namespace mkdisc {

// Where one track lies in the .bin, in frames from the start of the file.
struct TrackSpan {
    int number = 0;
    bool audio = true;
    long pregapStart = 0; // INDEX 00; equals start when the track has no pregap
    long start = 0;       // INDEX 01
    long end = 0;         // one past the track's last frame
    long toneEnd = 0;     // one past the last frame carrying the tone
    double toneHz = 0;    // 0: the track number's tone
};

std::vector<TrackSpan> layOutDisc(const Options& options);

} // namespace mkdisc
