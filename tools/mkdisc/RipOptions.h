#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mkdisc {

// How to write the disc as a rip instead of a .cue/.bin image.
struct RipOptions {
    enum class Files { None, One, PerTrack };
    enum class Embed { None, Comment, Block, Both }; // the sheet inside the FLAC, not beside it
    Files files = Files::None;
    Embed embed = Embed::None;
    std::string embeddedSheet;   // a file whose bytes are the CUESHEET comment instead of the sheet
    int rate = 44100;            // the files' sample rate as their headers give it
    std::string format = "flac"; // "flac" or "wav"
    bool pregapCommands = false; // PREGAP lines instead of INDEX 00 audio in the files
    int firstTrack = 1;
    std::set<int> preEmphasis; // disc track numbers given FLAGS PRE
    std::vector<double> tones; // Hz of track 1, 2, ... in place of 300 + 100*n
};

// Takes one "--option value" pair if it is a rip option: true when taken; `error` set when the
// value is wrong.
bool takeRipOption(std::string_view option, std::string_view value, RipOptions& rip,
                   std::string& error);

const char* ripUsage();

} // namespace mkdisc
