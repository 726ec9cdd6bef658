#include "cdaudio/OpenMedium.h"

#include "cdaudio/FolderSheet.h"
#include "cdaudio/MediumName.h"
#include "cdaudio/media/CueSheetFile.h"
#include "cdaudio/media/cdio/CdioHandle.h"
#include "cdaudio/media/cdio/CdioLog.h"
#include "cdaudio/media/cdio/CdioToc.h"
#include "cdaudio/media/drive/DriveChoice.h"
#include "cdaudio/media/drive/DriveMedium.h"
#include "cdaudio/media/image/ImageMedium.h"
#include "cdaudio/media/rip/EmbeddedSheet.h"
#include "cdaudio/media/rip/RipLayout.h"
#include "cdaudio/media/rip/RipMedium.h"

#include <cdio/device.h>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace cdaudio {
namespace {

std::unique_ptr<Medium> failWith(Text& error, Text text) {
    error = std::move(text);
    return nullptr;
}

// `why`'s %1 is the medium's name, its %2 on the `args`.
std::unique_ptr<Medium> refuse(Text& error, const char* why, const std::string& name,
                               std::initializer_list<Text> args = {}) {
    std::vector<Text> all{Text::asIs(name)};
    all.insert(all.end(), args);
    return failWith(error, Text(why, std::move(all)));
}

// `name` is a cue sheet, or a sound file that is the disc its own sheet describes.
std::unique_ptr<Medium> openRip(const std::string& name, bool soundFile, Text& error) {
    Text problem;
    bool damaged = false;
    auto layout = RipLayout::read(name, problem, &damaged);
    if (!layout) {
        if (soundFile)
            return damaged
                       ? refuse(error,
                                QT_TRANSLATE_NOOP("cdaudio", "The disc in \"%1\" is damaged: %2."),
                                name, {problem})
                       : refuse(error,
                                QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a disc: %2."),
                                name, {problem});
        return damaged
                   ? refuse(error,
                            QT_TRANSLATE_NOOP("cdaudio", "The disc image \"%1\" is damaged: %2."),
                            name, {problem})
                   : refuse(error,
                            QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a disc image: %2."),
                            name, {problem});
    }
    return std::make_unique<RipMedium>(name, std::move(*layout));
}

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

// `name` through libcdio: a drive, or an image libcdio reads (a cdrdao .toc, an .nrg).
std::unique_ptr<Medium> openCdio(const std::string& name, const struct stat& st, Text& error) {
    CdioLog::clearLast();
    CdioHandle cdio = CdioHandle::open(name);
    if (!cdio) {
        if (const Text format = S_ISREG(st.st_mode) ? EmbeddedSheet::soundFormat(name) : Text();
            !format.empty())
            return refuse(error,
                          QT_TRANSLATE_NOOP("cdaudio",
                                            "Cannot open \"%1\": it is %2 audio, and only FLAC and "
                                            "WAV files open as a disc."),
                          name, {format});
        const std::string why = CdioLog::last();
        if (why.empty())
            return refuse(
                error,
                QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a CD drive or disc image."),
                name);
        return refuse(
            error,
            QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a CD drive or disc image: %2."),
            name, {Text::asIs(why)});
    }
    if (!cdio.isImage())
        return std::make_unique<DriveMedium>(name, std::move(cdio));

    Text problem;
    if (!CdioToc::read(cdio.get(), &problem)) {
        const std::string why = CdioLog::last();
        if (why.empty())
            return refuse(error,
                          QT_TRANSLATE_NOOP("cdaudio", "The disc image \"%1\" is damaged: %2."),
                          name, {problem});
        return refuse(error,
                      QT_TRANSLATE_NOOP("cdaudio", "The disc image \"%1\" is damaged: %2 (%3)."),
                      name, {problem, Text::asIs(why)});
    }
    return std::make_unique<ImageMedium>(name, std::move(cdio));
}

} // namespace

std::unique_ptr<Medium> openMedium(const std::string& source, Text& error) {
    CdioLog::install();
    std::optional<std::string> named = nameOf(source, error);
    if (!named)
        return nullptr;
    std::string name = std::move(*named);
    if (name.empty())
        return failWith(
            error,
            Text(QT_TRANSLATE_NOOP(
                "cdaudio", "No CD drive found (set QMARU_CDROM to a drive or a disc image).")));

    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return refuse(error,
                      QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\": no such drive or file."),
                      name);
    if (S_ISDIR(st.st_mode)) {
        // A folder stands for the one disc in it.
        Text problem;
        name = sheetInFolder(name, &problem);
        if (name.empty())
            return failWith(error, std::move(problem));
        if (::stat(name.c_str(), &st) != 0)
            return refuse(
                error, QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\": no such drive or file."),
                name);
    }
    // A pipe, a socket or a character device can block the open for good.
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
        return refuse(
            error,
            QT_TRANSLATE_NOOP(
                "cdaudio", "Cannot open \"%1\": it is neither a CD drive nor a disc image file."),
            name);

    if (S_ISREG(st.st_mode) && isCueSheet(name))
        return openRip(name, false, error);
    if (const std::string sheet = cueSheetBeside(name); !sheet.empty())
        return openRip(sheet, false, error); // a .bin is its sheet's disc
    if (S_ISREG(st.st_mode) && EmbeddedSheet::isSoundFile(name))
        return openRip(name, true, error); // the disc its sheet describes, or one track
    return openCdio(name, st, error);
}

std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error) {
    Text why;
    std::unique_ptr<Medium> medium = openMedium(source, why);
    if (!medium && error)
        *error = why.english();
    return medium;
}

} // namespace cdaudio
