#include "cdaudio/media/CueSheetFile.h"

#include "cdaudio/base/Ascii.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace cdaudio {

bool isCueSheet(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // a drive is never read here: that could spin it up
    if (path.size() >= 4 && asciiLower(path.substr(path.size() - 4)) == ".cue")
        return true;
    std::ifstream in(path, std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    if (head.rfind("\xef\xbb\xbf", 0) == 0)
        head.erase(0, 3);
    const auto start = head.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return false;
    const auto end = head.find_first_of(" \t\r\n", start);
    const std::string word = head.substr(start, end == std::string::npos ? end : end - start);
    for (const char* keyword :
         {"REM", "FILE", "TITLE", "PERFORMER", "SONGWRITER", "CATALOG", "CDTEXTFILE"})
        if (word == keyword)
            return true;
    return false;
}

std::string cueSheetBeside(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos ||
        (path.rfind('/') != std::string::npos && dot < path.rfind('/')) ||
        asciiLower(path.substr(dot)) != ".bin")
        return {};
    for (const char* extension : {".cue", ".CUE"}) {
        std::string sheet = path.substr(0, dot) + extension;
        if (std::ifstream(sheet).good())
            return sheet;
    }
    return {};
}

} // namespace cdaudio
