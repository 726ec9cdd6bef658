#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/media/Medium.h"

#include <memory>
#include <string>

namespace cdaudio {

// Opens a drive or disc image, by what the file holds:
// - a folder: the one disc it holds (see sheetInFolder), opened as below; refused, with a text
//   naming the folder, when it holds none or several;
// - a cue sheet (by its name or its first word), or a .bin with one of its name beside it: a
//   ripped disc, through libcue and libsndfile;
// - a FLAC or WAV (by its content, whatever its name): the disc its own cue sheet describes (a
//   FLAC's CUESHEET comment, else its CUESHEET block; every FILE line means the file itself), or
//   one track where it has none; refused unless it is 44.1 kHz 16-bit stereo;
// - anything else through libcdio (a drive, a cdrdao .toc, an .nrg).
// `source` empty: $QMARU_CDROM, else the first drive that holds an audio disc, else the system's
// default CD drive (DriveChoice). Either name may also be a file: or cdda: URL (mediumPathOf).
// On failure returns nullptr and a clear text in `error` that names the file and says why, ready
// for the error box.
//
// A drive reads through libcdio-paranoia and ejects for real where it can. An image (.cue/.bin,
// cdrdao .toc, .nrg, a FLAC or WAV) can always "eject": its door then stays open until the image
// file (or an audio file its sheet names) changes on disk (e.g. `touch disc.cue`, or a new file
// put in its place), which closes the door with that disc in it.
std::unique_ptr<Medium> openMedium(const std::string& source, Text& error);
// The same, with the text in English.
std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error);

} // namespace cdaudio
