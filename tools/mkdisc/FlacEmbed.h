#pragma once

#include <string>
#include <vector>

namespace mkdisc {

// Puts a cue sheet into a written FLAC through libFLAC's level-2 metadata interface, as the
// flac tool and taggers do: a CUESHEET Vorbis comment, a CUESHEET block, or both.
struct FlacCueTrack {
    int number;
    bool preEmphasis;
    long index0; // frames into the file; -1: no INDEX 00
    long index1;
};

bool embedInFlac(const std::string& path, const std::string* comment,
                 const std::vector<FlacCueTrack>* block, long totalFrames, std::string& error);

} // namespace mkdisc
