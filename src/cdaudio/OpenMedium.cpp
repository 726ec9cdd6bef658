#include "cdaudio/OpenMedium.h"

#include "cdaudio/FolderSheet.h"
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
#include <sys/stat.h>

namespace cdaudio {
namespace {

std::unique_ptr<Medium> failWith(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return nullptr;
}

// `name` is a cue sheet, or a sound file that is the disc its own sheet describes.
std::unique_ptr<Medium> openRip(const std::string& name, bool soundFile, std::string* error) {
    std::string problem;
    bool damaged = false;
    auto layout = RipLayout::read(name, problem, &damaged);
    if (!layout) {
        if (soundFile)
            return failWith(error,
                            damaged ? "The disc in \"" + name + "\" is damaged: " + problem + "."
                                    : "Cannot open \"" + name + "\" as a disc: " + problem + ".");
        return failWith(error,
                        damaged ? "The disc image \"" + name + "\" is damaged: " + problem + "."
                                : "Cannot open \"" + name + "\" as a disc image: " + problem + ".");
    }
    return std::make_unique<RipMedium>(name, std::move(*layout));
}

// `source`, else $QMARU_CDROM, else the drive DriveChoice picks; empty when there is none.
std::string nameOf(const std::string& source) {
    if (!source.empty())
        return source;
    const char* fromEnv = std::getenv("QMARU_CDROM");
    if (fromEnv && *fromEnv)
        return fromEnv;
    return DriveChoice::choose();
}

// `name` through libcdio: a drive, or an image libcdio reads (a cdrdao .toc, an .nrg).
std::unique_ptr<Medium> openCdio(const std::string& name, const struct stat& st,
                                 std::string* error) {
    CdioLog::clearLast();
    CdioHandle cdio = CdioHandle::open(name);
    if (!cdio) {
        if (const std::string format = S_ISREG(st.st_mode) ? EmbeddedSheet::soundFormat(name) : "";
            !format.empty())
            return failWith(error, "Cannot open \"" + name + "\": it is " + format +
                                       " audio, and only FLAC and WAV files open as a disc.");
        std::string text = "Cannot open \"" + name + "\" as a CD drive or disc image";
        const std::string why = CdioLog::last();
        return failWith(error, why.empty() ? text + "." : text + ": " + why + ".");
    }
    if (!cdio.isImage())
        return std::make_unique<DriveMedium>(name, std::move(cdio));

    std::string problem;
    if (!CdioToc::read(cdio.get(), &problem)) {
        std::string text = "The disc image \"" + name + "\" is damaged: " + problem;
        const std::string why = CdioLog::last();
        return failWith(error, why.empty() ? text + "." : text + " (" + why + ").");
    }
    return std::make_unique<ImageMedium>(name, std::move(cdio));
}

} // namespace

std::unique_ptr<Medium> openMedium(const std::string& source, std::string* error) {
    CdioLog::install();
    std::string name = nameOf(source);
    if (name.empty())
        return failWith(error, "No CD drive found (set QMARU_CDROM to a drive or a disc image).");

    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return failWith(error, "Cannot open \"" + name + "\": no such drive or file.");
    if (S_ISDIR(st.st_mode)) {
        // A folder stands for the one disc in it.
        std::string problem;
        name = sheetInFolder(name, &problem);
        if (name.empty())
            return failWith(error, std::move(problem));
        if (::stat(name.c_str(), &st) != 0)
            return failWith(error, "Cannot open \"" + name + "\": no such drive or file.");
    }
    // A pipe, a socket or a character device can block the open for good.
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
        return failWith(error, "Cannot open \"" + name +
                                   "\": it is neither a CD drive nor a disc image file.");

    if (S_ISREG(st.st_mode) && isCueSheet(name))
        return openRip(name, false, error);
    if (const std::string sheet = cueSheetBeside(name); !sheet.empty())
        return openRip(sheet, false, error); // a .bin is its sheet's disc
    if (S_ISREG(st.st_mode) && EmbeddedSheet::isSoundFile(name))
        return openRip(name, true, error); // the disc its sheet describes, or one track
    return openCdio(name, st, error);
}

} // namespace cdaudio
