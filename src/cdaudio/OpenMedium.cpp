#include "cdaudio/OpenMedium.h"

#include "cdaudio/MediumKinds.h"
#include "cdaudio/MediumName.h"
#include "cdaudio/media/cdio/CdioLog.h"
#include "cdaudio/media/drive/DriveChoice.h"

#include <cstdlib>
#include <optional>

namespace cdaudio {
namespace {

// The bytes `source`, else $QMARU_CDROM, stands for (a path, or a file: or cdda: URL), else the
// drive DriveChoice picks, empty when there is none; nullopt, with the text naming the name as
// given, when it stands for nothing.
std::optional<std::string> nameOf(const std::string& source, Text& error) {
    const char* fromEnv = std::getenv("QMARU_CDROM");
    const std::string given = !source.empty() ? source : fromEnv ? fromEnv : "";
    if (given.empty())
        return DriveChoice::choose();
    std::optional<std::string> path = mediumPathOf(given);
    if (!path)
        error = Text(QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\": no such drive or file."),
                     {Text::asIs(given)});
    return path;
}

} // namespace

std::unique_ptr<Medium> openMedium(const std::string& source, Text& error) {
    CdioLog::install();
    const std::optional<std::string> name = nameOf(source, error);
    if (!name)
        return nullptr;
    if (name->empty()) {
        error = Text(QT_TRANSLATE_NOOP(
            "cdaudio", "No CD drive found (set QMARU_CDROM to a drive or a disc image)."));
        return nullptr;
    }
    return openNamed(*name, error);
}

std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error) {
    Text why;
    std::unique_ptr<Medium> medium = openMedium(source, why);
    if (!medium && error)
        *error = why.english();
    return medium;
}

} // namespace cdaudio
