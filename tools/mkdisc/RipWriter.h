#pragma once

#include "CdText.h"
#include "DiscLayout.h"
#include "RipOptions.h"

#include <string>
#include <vector>

namespace mkdisc {

// Turns a written .bin into a rip beside it: the disc's audio re-encoded through libsndfile
// into one FLAC/WAV file or one per track, and a cue sheet for them as ripping programs write
// it, or with the sheet embedded in the one FLAC. The .bin is removed afterwards.
class RipWriter {
public:
    RipWriter(std::vector<TrackSpan> spans, RipOptions options);

    bool write(const std::string& binPath, const std::string& cuePath, const CdText& text,
               std::string& error) const;

private:
    struct Piece {
        std::string name; // the file, beside the sheet
        long first;       // frames of the .bin it holds
        long end;
    };
    std::vector<Piece> pieces() const;
    // The sheet into the one FLAC `file` at `path`, as --rip-embed says.
    bool embedSheet(const std::string& path, const Piece& file, const CdText& text,
                    std::string& error) const;
    std::string sheet(const std::vector<Piece>& files, const std::string& dataName,
                      const CdText& text) const;

    std::vector<TrackSpan> spans_;
    RipOptions options_;
};

} // namespace mkdisc
