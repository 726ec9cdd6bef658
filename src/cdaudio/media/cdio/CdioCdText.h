#pragma once

#include "cdaudio/base/Types.h"

#include <cdio/cdio.h>

namespace cdaudio {

// Reads the titles and performers a disc or image carries as CD-Text.
class CdioCdText {
public:
    static DiscText read(CdIo_t* cdio);
};

} // namespace cdaudio
