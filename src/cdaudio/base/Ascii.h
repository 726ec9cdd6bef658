#pragma once

#include <string>

namespace cdaudio {

// Case folding of ASCII letters alone, whatever the locale: keywords and file extensions are
// ASCII, and std::toupper under a Turkish locale leaves 'i' as it is.
inline std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline std::string asciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace cdaudio
