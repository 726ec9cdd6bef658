#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/base/UniqueHandle.h"

#include <cdio/cdio.h>
#include <string>

namespace cdaudio {

// Owns a CdIo_t. Move-only.
class CdioHandle : public UniqueHandle<CdIo_t*, cdio_destroy> {
public:
    using UniqueHandle::UniqueHandle;

    // Opens a drive or image with `driver` (by default the one libcdio picks); empty on failure.
    static CdioHandle open(const std::string& source, driver_id_t driver = DRIVER_UNKNOWN);
    // Why `source` did not open, with what libcdio logged since CdioLog::clearLast().
    static Text openFailure(const std::string& source);
};

} // namespace cdaudio
