#include "CdioHandle.h"

#include "CdioLog.h"
#include "CueSheetText.h"

#include <utility>

namespace cdaudio {

CdioHandle::~CdioHandle() {
    reset();
}

CdioHandle::CdioHandle(CdioHandle&& other) noexcept
    : cdio_(std::exchange(other.cdio_, nullptr)) {}

CdioHandle& CdioHandle::operator=(CdioHandle&& other) noexcept {
    if (this != &other) {
        reset();
        cdio_ = std::exchange(other.cdio_, nullptr);
    }
    return *this;
}

CdioHandle CdioHandle::open(const std::string& source) {
    CdioLog::install();
    // Cue sheets are libcue's: libcdio 2.1 reads past its track table on some, and would parse a
    // .bin's sheet too.
    if (CueSheetText::isSheet(source) || CueSheetText::isSheet(CueSheetText::sheetBeside(source)))
        return {};
    return CdioHandle(cdio_open(source.c_str(), DRIVER_UNKNOWN));
}

bool CdioHandle::isImage() const {
    if (!cdio_)
        return false;
    switch (cdio_get_driver_id(cdio_)) {
    case DRIVER_BINCUE:
    case DRIVER_CDRDAO:
    case DRIVER_NRG:
        return true;
    default:
        return false;
    }
}

void CdioHandle::reset() noexcept {
    if (cdio_)
        cdio_destroy(std::exchange(cdio_, nullptr));
}

} // namespace cdaudio
