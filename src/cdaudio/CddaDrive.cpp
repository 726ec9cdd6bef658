#include "CddaDrive.h"

#include <utility>

namespace cdaudio {

CddaDrive::~CddaDrive() {
    reset();
}

CddaDrive::CddaDrive(CddaDrive&& other) noexcept
    : drive_(std::exchange(other.drive_, nullptr)) {}

CddaDrive& CddaDrive::operator=(CddaDrive&& other) noexcept {
    if (this != &other) {
        reset();
        drive_ = std::exchange(other.drive_, nullptr);
    }
    return *this;
}

CddaDrive CddaDrive::open(CdIo_t* cdio) {
    if (!cdio)
        return {};
    CddaDrive drive(cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr));
    if (!drive || cdio_cddap_open(drive.get()) != 0)
        return {};
    // A failed read is reported at once rather than retried in ever smaller pieces: paranoia
    // retries on its own, and a scratch must not stall the sound for seconds.
    drive.get()->error_retry = 0;
    return drive;
}

void CddaDrive::reset() noexcept {
    if (drive_)
        cdio_cddap_close_no_free_cdio(std::exchange(drive_, nullptr));
}

} // namespace cdaudio
