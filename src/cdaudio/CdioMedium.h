#pragma once

#include "Medium.h"

#include <memory>
#include <string>

namespace cdaudio {

// Opens a drive or disc image: a cue sheet (by its name or its first word) as a ripped disc
// through libcue and libsndfile; a FLAC or WAV file (by its content, whatever its name) as the
// disc its embedded cue sheet describes (a FLAC's CUESHEET comment, else its CUESHEET block), or
// with none as one track, refused unless it is 44.1 kHz 16-bit stereo; anything else through
// libcdio. `source` empty: $QMARU_CDROM, else
// the system's default CD drive. On failure returns nullptr and a clear English text in `error`
// that names the file and says why, ready for the error box.
//
// A drive reads through libcdio-paranoia and ejects for real where it can. An image (.cue/.bin,
// cdrdao .toc, .nrg) can always "eject": its door then stays open until the image file changes
// on disk (e.g. `touch disc.cue`, or a new file put in its place), which closes the door with
// that disc in it.
std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error);

} // namespace cdaudio
