#include "cdaudio/media/drive/CddaDrive.h"

namespace cdaudio {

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

} // namespace cdaudio
