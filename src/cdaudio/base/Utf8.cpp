#include "cdaudio/base/Utf8.h"

namespace cdaudio {
namespace {

// What a lead byte says: how many continuation bytes follow, and the least code point that
// needs that many (anything below it is an overlong form).
struct Lead {
    int more;
    char32_t least;
};

std::optional<Lead> leadOf(unsigned char byte) {
    if (byte >= 0xc2 && byte <= 0xdf)
        return Lead{1, 0x80};
    if (byte >= 0xe0 && byte <= 0xef)
        return Lead{2, 0x800};
    if (byte >= 0xf0 && byte <= 0xf4)
        return Lead{3, 0x10000};
    return std::nullopt; // a continuation byte, 0xc0/0xc1 (always overlong) or 0xf5 and up
}

} // namespace

std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& i) {
    if (i >= text.size())
        return std::nullopt;
    const auto byte = [&](std::size_t at) {
        return static_cast<unsigned char>(text[at]);
    };
    if (byte(i) < 0x80)
        return byte(i++);
    const auto lead = leadOf(byte(i));
    if (!lead || text.size() - i <= static_cast<std::size_t>(lead->more))
        return std::nullopt;
    char32_t code = byte(i) & (0x3fu >> lead->more);
    for (int k = 1; k <= lead->more; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        code = code << 6 | (next & 0x3fu);
    }
    if (code < lead->least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return std::nullopt;
    i += static_cast<std::size_t>(lead->more) + 1;
    return code;
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (!nextCodePoint(text, i))
            return false;
    return true;
}

} // namespace cdaudio
