#include "cdaudio/media/cdio/CdioHandle.h"

#include "cdaudio/media/CueSheetFile.h"
#include "cdaudio/media/cdio/CdioLog.h"

namespace cdaudio {

CdioHandle CdioHandle::open(const std::string& source) {
    CdioLog::install();
    // Cue sheets are libcue's: libcdio 2.1 reads past its track table on some, and would parse a
    // .bin's sheet too.
    if (isCueSheet(source) || isCueSheet(cueSheetBeside(source)))
        return {};
    return CdioHandle(cdio_open(source.c_str(), DRIVER_UNKNOWN));
}

bool CdioHandle::isImage() const {
    if (!*this)
        return false;
    switch (cdio_get_driver_id(get())) {
    case DRIVER_BINCUE:
    case DRIVER_CDRDAO:
    case DRIVER_NRG:
        return true;
    default:
        return false;
    }
}

} // namespace cdaudio
