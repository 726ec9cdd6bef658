#pragma once

#include "Medium.h"

#include <memory>
#include <string>

namespace cdaudio {

// Opens a drive or disc image: a cue sheet (by its name or its first word) as a ripped disc
// through libcue and libsndfile, anything else through libcdio. `source` empty: $QMARU_CDROM, else
// the system's default CD drive. On failure returns nullptr and a clear English text in `error`.
//
// A drive reads through libcdio-paranoia and ejects for real where it can. An image (.cue/.bin,
// cdrdao .toc, .nrg) can always "eject": its door then stays open until the image file changes
// on disk (e.g. `touch disc.cue`, or a new file put in its place), which closes the door with
// that disc in it.
std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error);

} // namespace cdaudio
