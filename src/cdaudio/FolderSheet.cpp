#include "FolderSheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace cdaudio {

namespace {

bool isSheetName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".cue" || extension == ".toc";
}

} // namespace

std::string sheetInFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code failed;
    std::vector<std::string> sheets;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end;
         it.increment(failed)) {
        if (isSheetName(it->path()) && it->is_regular_file(failed))
            sheets.push_back(it->path().string());
    }
    if (failed) {
        *error = "Cannot open \"" + folder + "\": " + failed.message() + ".";
        return {};
    }
    if (sheets.size() == 1)
        return sheets.front();
    *error = "Cannot open \"" + folder + "\": the folder holds " +
             (sheets.empty() ? std::string("no cue sheet") : "several cue sheets") +
             ", and it must hold one.";
    return {};
}

} // namespace cdaudio
