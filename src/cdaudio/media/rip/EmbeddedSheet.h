#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/media/InputFile.h"

#include <string>
#include <vector>

namespace cdaudio {

// The cue sheets a CD-format audio file describes itself with, as sheet text for the same path a
// .cue takes: a FLAC's CUESHEET comment, then its CUESHEET block written out as a sheet; a FLAC
// or WAV with neither is the one track a burner would write from it. Every FILE line of these
// sheets means the audio file itself.
class EmbeddedSheet {
public:
    struct Sheet {
        Text where; // "its CUESHEET comment", "its CUESHEET block"; empty for the one track
        std::string utf8;
    };

    // A FLAC (by libFLAC) or a WAV (by libsndfile), whatever its sample format.
    static bool isSoundFile(const InputFile& file);
    // The format libsndfile reads `path` as ("OGG (Xiph Foundation)", ...); empty where none.
    static Text soundFormat(const InputFile& file);

    // The sheets in the order they are to be tried, or false with why not in `problem`
    // (no full stop, naming no file): not CD audio, or a sheet that cannot be decoded.
    static bool read(const InputFile& file, std::vector<Sheet>& sheets, Text& problem);
};

} // namespace cdaudio
