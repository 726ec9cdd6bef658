#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cdaudio {

// Decodes the UTF-8 sequence at `i` and moves `i` past it; nullopt, with `i` left where it was,
// where the bytes there are not a character in its shortest form: a stray or missing
// continuation byte, an overlong form, a surrogate, or a code point beyond U+10FFFF.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& i);

// Every byte of `text` belongs to a character nextCodePoint decodes.
bool isUtf8(std::string_view text);

} // namespace cdaudio
