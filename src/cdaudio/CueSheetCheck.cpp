#include "CueSheetCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace cdaudio {
namespace {

std::string upper(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return word;
}

bool isCueFile(const std::string& path) {
    return path.size() >= 4 && upper(path.substr(path.size() - 4)) == ".CUE";
}

// The word after FILE's name: the name may be quoted and hold spaces.
std::string fileType(const std::string& line, std::size_t afterKeyword) {
    std::size_t at = line.find_first_not_of(" \t", afterKeyword);
    if (at == std::string::npos)
        return {};
    if (line[at] == '"') {
        at = line.find('"', at + 1);
        if (at == std::string::npos)
            return {};
        ++at;
    } else {
        at = line.find_first_of(" \t", at);
    }
    std::istringstream rest(at == std::string::npos ? std::string() : line.substr(at));
    std::string type;
    rest >> type;
    return upper(type);
}

} // namespace

std::string CueSheetCheck::problem(const std::string& path) {
    if (!isCueFile(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {}; // libcdio reports what it cannot read
    int expected = 1;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::string where = " (line " + std::to_string(lineNumber) + ")";
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = upper(keyword);
        if (keyword == "FILE") {
            const std::string type = fileType(line, line.find_first_not_of(" \t") + 4);
            if (type != "BINARY" && type != "MOTOROLA" && type != "WAVE" && type != "AIFF" &&
                type != "MP3")
                return "a FILE line without a known file type" + where;
        } else if (keyword == "TRACK") {
            std::string number;
            words >> number;
            const bool digits = !number.empty() && number.size() <= 2 &&
                                std::all_of(number.begin(), number.end(),
                                            [](unsigned char c) { return std::isdigit(c); });
            if (!digits || std::stoi(number) != expected)
                return "its tracks are not numbered 1, 2, 3, ... up to 99" + where;
            ++expected;
        }
    }
    return {};
}

} // namespace cdaudio
