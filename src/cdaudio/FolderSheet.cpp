#include "cdaudio/FolderSheet.h"

#include "cdaudio/base/Ascii.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace cdaudio {

namespace {

std::string extensionOf(const std::filesystem::path& path) {
    return asciiLower(path.extension().string());
}

} // namespace

std::string sheetInFolder(const std::string& folder, Text* error) {
    namespace fs = std::filesystem;
    std::error_code failed;
    std::vector<std::string> sheets;
    std::vector<std::string> flacs; // each may carry its sheet inside
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end;
         it.increment(failed)) {
        std::error_code notFile;
        if (!it->is_regular_file(notFile))
            continue;
        const std::string extension = extensionOf(it->path());
        if (extension == ".cue" || extension == ".toc")
            sheets.push_back(it->path().string());
        else if (extension == ".flac")
            flacs.push_back(it->path().string());
    }
    if (failed) {
        *error = Text(QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\": %2."),
                      {Text::asIs(folder), Text::asIs(failed.message())});
        return {};
    }
    if (sheets.size() == 1)
        return sheets.front();
    // A rip kept as one FLAC with its sheet embedded.
    if (sheets.empty() && flacs.size() == 1)
        return flacs.front();
    *error =
        Text(QT_TRANSLATE_NOOP(
                 "cdaudio", "Cannot open \"%1\": the folder holds %2, and it must hold one disc."),
             {Text::asIs(folder),
              !sheets.empty() ? Text(QT_TRANSLATE_NOOP("cdaudio", "several cue sheets"))
              : flacs.empty()
                  ? Text(QT_TRANSLATE_NOOP("cdaudio", "no cue sheet"))
                  : Text(QT_TRANSLATE_NOOP("cdaudio", "several FLAC files and no cue sheet"))});
    return {};
}

} // namespace cdaudio
