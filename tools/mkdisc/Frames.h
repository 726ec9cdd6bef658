#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mkdisc {

inline constexpr long kFramesPerSecond = 75;
inline constexpr long kSampleRate = 44100;
inline constexpr long kSamplesPerFrame = kSampleRate / kFramesPerSecond;
inline constexpr long kBytesPerFrame = 2352;

// "2.5" (seconds), "m:ss" or "m:ss.ff" (ff in 1/75 s); rounded to whole frames.
std::optional<long> parseLength(std::string_view text);

// A plain non-negative number of seconds, rounded to whole frames.
std::optional<long> parseSeconds(std::string_view text);

// "mm:ss:ff" as a cue sheet writes it.
std::string toMsf(long frames);

} // namespace mkdisc
