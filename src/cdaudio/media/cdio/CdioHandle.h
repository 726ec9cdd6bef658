#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <cdio/cdio.h>
#include <string>

namespace cdaudio {

// Owns a CdIo_t. Move-only.
class CdioHandle : public UniqueHandle<CdIo_t*, cdio_destroy> {
public:
    using UniqueHandle::UniqueHandle;

    // Opens a drive or image, letting libcdio pick the driver; empty on failure.
    static CdioHandle open(const std::string& source);

    bool isImage() const; // bin/cue, cdrdao or nrg driver: no real tray behind it
};

} // namespace cdaudio
