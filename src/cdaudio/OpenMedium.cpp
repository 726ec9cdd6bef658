#include "cdaudio/OpenMedium.h"

#include "cdaudio/MediumKinds.h"
#include "cdaudio/media/cdio/CdioLog.h"
#include "cdaudio/media/drive/DriveChoice.h"

#include <cstdlib>

namespace cdaudio {
namespace {

// `source`, else $QMARU_CDROM, else the drive DriveChoice picks; empty when there is none.
std::string nameOf(const std::string& source) {
    if (!source.empty())
        return source;
    const char* fromEnv = std::getenv("QMARU_CDROM");
    if (fromEnv && *fromEnv)
        return fromEnv;
    return DriveChoice::choose();
}

} // namespace

std::unique_ptr<Medium> openMedium(const std::string& source, Text& error) {
    CdioLog::install();
    const std::string name = nameOf(source);
    if (name.empty()) {
        error = Text(QT_TRANSLATE_NOOP(
            "cdaudio", "No CD drive found (set QMARU_CDROM to a drive or a disc image)."));
        return nullptr;
    }
    return openNamed(name, error);
}

std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error) {
    Text why;
    std::unique_ptr<Medium> medium = openMedium(source, why);
    if (!medium && error)
        *error = why.english();
    return medium;
}

} // namespace cdaudio
