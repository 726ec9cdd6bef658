#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cdaudio {

// The bytes open() takes for `uri`: a file: URL of this machine (no host, localhost or this
// machine's name), its path percent-decoded to raw bytes, or a cdda: URL of a drive (cdda://sr1
// and cdda:///dev/sr1 both name /dev/sr1); nullopt for any other URI and for a name that is none.
std::optional<std::string> mediumPathOfUri(std::string_view uri);

// What `name` stands for: a name in the file: or cdda: scheme as mediumPathOfUri reads it, any
// other a path with its bytes as they are; nullopt for an empty name, a URL refused and a NUL.
std::optional<std::string> mediumPathOf(std::string_view name);

} // namespace cdaudio
