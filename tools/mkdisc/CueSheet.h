#pragma once

#include "CdText.h"
#include "DiscLayout.h"

#include <string>
#include <vector>

namespace mkdisc {

// A single-file cue sheet: the only kind libcdio reads correctly (no multi-file sheets, no
// PREGAP command; pregaps are INDEX 00 inside the file).
std::string cueSheet(const std::string& binName, const std::vector<TrackSpan>& spans,
                     const CdText& text);

} // namespace mkdisc
