#pragma once

#include "DiscImage.h"

// Twelve tracks, 52:30 in all, with track 3 lasting 4:05, track 7 6:02 and track 10 4:10.
// Only the first seconds of each track carry its tone, so the image stays small.
inline testsupport::DiscImage::Layout TwelveTrackDisc() {
    testsupport::DiscImage::Layout layout;
    layout.lengths = {"3:10", "4:20", "4:05", "5:00", "3:30", "4:45",
                      "6:02", "4:00", "3:55", "4:10", "4:33", "5:00"};
    layout.toneSeconds = 4;
    return layout;
}
