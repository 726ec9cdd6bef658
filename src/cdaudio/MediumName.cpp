#include "cdaudio/MediumName.h"

#include "cdaudio/base/Ascii.h"

#include <algorithm>
#include <array>
#include <climits>
#include <unistd.h>
#include <vector>

namespace cdaudio {
namespace {

constexpr std::string_view kFileScheme = "file";
constexpr std::string_view kCddaScheme = "cdda";
constexpr std::string_view kAuthorityMark = "//";
constexpr std::string_view kLocalHost = "localhost";
constexpr std::string_view kDeviceFolder = "/dev/";
constexpr int kHexBase = 16;

// The URI's scheme in lower case; empty when it has none.
std::string schemeOf(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string()
                                           : asciiLower(std::string(name, 0, colon));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `text` with its percent escapes turned into the bytes they stand for; nullopt for a broken
// escape, and for a NUL, at which open() would stop and name another file.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * kHexBase + low);
        i += 2;
    }
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    return bytes;
}

bool isThisMachine(std::string_view host) {
    const std::string lower = asciiLower(std::string(host));
    if (lower.empty() || lower == kLocalHost)
        return true;
    std::array<char, HOST_NAME_MAX + 1> name{};
    // A name that filled the buffer may lack its terminator; the last byte stays one.
    return ::gethostname(name.data(), name.size() - 1) == 0 && lower == asciiLower(name.data());
}

// A drive's name as GVfs writes it as the host: no port, user or escapes, and no "." or "..",
// which would lead out of /dev.
bool isDriveName(std::string_view host) {
    for (const char c : host) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (!unreserved)
            return false;
    }
    return host.find_first_not_of('.') != std::string_view::npos;
}

// An absolute path with "." and "..", doubled and trailing slashes resolved, as QDir does: a
// ".." above the root stays, so "/../dev/sr1" is no device's path.
std::string cleaned(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string_view part : parts)
        (out += '/') += part;
    return out.empty() ? std::string("/") : out;
}

struct Parts {
    bool valid = true;
    std::optional<std::string_view> host; // none without "//"
    std::string_view path;                // still escaped
};

// What follows the scheme's colon, up to a query or a fragment. A user or a port in the
// authority says nothing of a file or a drive here and is left out, as URL parsers do; a port
// that is no number makes no URL.
Parts split(std::string_view rest) {
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with(kAuthorityMark))
        return {true, std::nullopt, rest};
    rest.remove_prefix(kAuthorityMark.size());
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    std::string_view host = rest.substr(0, slash);
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    bool valid = true;
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        valid = port.find_first_not_of("0123456789") == std::string_view::npos;
        host = host.substr(0, colon);
    }
    return {valid, host, rest.substr(slash)};
}

// A file of this machine; a name without a host may be relative ("file:a.cue"), as it was
// always taken.
std::optional<std::string> fileOf(const Parts& parts) {
    if (!parts.valid || (parts.host && !isThisMachine(*parts.host)))
        return std::nullopt;
    std::optional<std::string> path = percentDecoded(parts.path);
    if (!path || path->empty())
        return std::nullopt;
    return path;
}

std::optional<std::string> driveOf(const Parts& parts) {
    const std::optional<std::string> path = percentDecoded(parts.path);
    if (!parts.valid || !path)
        return std::nullopt;
    // GVfs names the drive as the host, as its autorun hands it over (cdda://sr1/); a path
    // after it is a track of that drive. Others write the device's path (cdda:///dev/sr1).
    if (parts.host && !parts.host->empty()) {
        if (!isDriveName(*parts.host))
            return std::nullopt;
        return std::string(kDeviceFolder) + asciiLower(std::string(*parts.host));
    }
    if (!path->starts_with('/'))
        return std::nullopt;
    std::string device = cleaned(*path);
    if (!device.starts_with(kDeviceFolder))
        return std::nullopt;
    return device;
}

} // namespace

std::optional<std::string> mediumPathOfUri(std::string_view uri) {
    const std::string scheme = schemeOf(uri);
    if (scheme != kFileScheme && scheme != kCddaScheme)
        return std::nullopt;
    const Parts parts = split(uri.substr(scheme.size() + 1));
    return scheme == kFileScheme ? fileOf(parts) : driveOf(parts);
}

std::optional<std::string> mediumPathOf(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string scheme = schemeOf(name);
    if (scheme == kFileScheme || scheme == kCddaScheme)
        return mediumPathOfUri(name);
    return std::string(name);
}

} // namespace cdaudio
