#include "CdText.h"

#include <fstream>
#include <sstream>

namespace mkdisc {

bool readCdText(const std::string& path, int lastTrack, CdText& text, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int track = -1;
        std::string key;
        fields >> track >> key;
        std::string value;
        std::getline(fields >> std::ws, value);
        // The cue sheet has no escape for a double quote.
        for (char& c : value) {
            if (c == '"')
                c = '\'';
        }
        const auto where = path + ":" + std::to_string(lineNumber) + ": ";
        if (!fields.eof() && fields.fail()) {
            error = where + "expected \"N TITLE text\" or \"N PERFORMER text\"";
            return false;
        }
        if (track < 0 || track > lastTrack) {
            error = where + "no such track";
            return false;
        }
        if (key == "TITLE") {
            text.titles[track] = value;
        } else if (key == "PERFORMER") {
            text.performers[track] = value;
        } else {
            error = where + "unknown field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

} // namespace mkdisc
