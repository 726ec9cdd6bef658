#include "cdaudio/media/rip/CueSheetFile.h"

#include "cdaudio/base/Ascii.h"

#include <sys/stat.h>

namespace cdaudio {
namespace {

constexpr std::size_t kHeadBytes = 512;

bool hasExtension(const std::string& path, const char* extension) {
    const std::string::size_type length = std::char_traits<char>::length(extension);
    return path.size() >= length && asciiLower(path.substr(path.size() - length)) == extension;
}

} // namespace

bool isCueSheet(const InputFile& file) {
    if (!file.isRegular())
        return false;
    if (hasExtension(file.path(), ".cue"))
        return true;
    std::string head = file.read(kHeadBytes);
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
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        !hasExtension(path, ".bin"))
        return {};
    for (const char* extension : {".cue", ".CUE"}) {
        std::string sheet = path.substr(0, dot) + extension;
        // stat() never blocks: whether the sheet is a file is for whoever opens it.
        if (struct stat st{}; ::stat(sheet.c_str(), &st) == 0)
            return sheet;
    }
    return {};
}

} // namespace cdaudio
