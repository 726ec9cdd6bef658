#include "Frames.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mkdisc {

namespace {

std::optional<long> parseUnsigned(std::string_view text) {
    long value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<long> parseSeconds(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    // strtod would also take "inf", hex and exponents, which make no sense as a length.
    double seconds = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    if (ec != std::errc{} || ptr != end || !(seconds >= 0) || seconds > 100 * 60)
        return std::nullopt;
    return std::lround(seconds * kFramesPerSecond);
}

std::optional<long> parseLength(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return parseSeconds(text);

    const auto minutes = parseUnsigned(text.substr(0, colon));
    auto rest = text.substr(colon + 1);
    std::optional<long> frames = 0;
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
        frames = parseUnsigned(rest.substr(dot + 1));
        rest = rest.substr(0, dot);
    }
    const auto seconds = parseUnsigned(rest);
    if (!minutes || !seconds || !frames || rest.size() != 2 || *seconds > 59 ||
        *frames >= kFramesPerSecond || *minutes > 99)
        return std::nullopt;
    return (*minutes * 60 + *seconds) * kFramesPerSecond + *frames;
}

std::string toMsf(long frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", frames / kFramesPerSecond / 60,
                  frames / kFramesPerSecond % 60, frames % kFramesPerSecond);
    return text;
}

} // namespace mkdisc
