#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <cdio/paranoia/cdda.h>

namespace cdaudio {

// Owns a libcdio-cdda drive made from a CdIo_t it does not own. Move-only.
class CddaDrive : public UniqueHandle<cdrom_drive_t*, cdio_cddap_close_no_free_cdio> {
public:
    using UniqueHandle::UniqueHandle;

    // Identifies and opens the drive behind `cdio`; empty on failure.
    static CddaDrive open(CdIo_t* cdio);
};

} // namespace cdaudio
