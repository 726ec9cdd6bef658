#pragma once

#include <map>
#include <string>

namespace mkdisc {

// Titles and performers for the cue sheet; track 0 is the disc itself.
struct CdText {
    std::map<int, std::string> titles;
    std::map<int, std::string> performers;
};

// Reads lines "N TITLE text" or "N PERFORMER text"; blank lines and lines starting with '#'
// are skipped.
bool readCdText(const std::string& path, int lastTrack, CdText& text, std::string& error);

} // namespace mkdisc
