#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/base/Types.h"

#include <cdio/cdio.h>
#include <optional>

namespace cdaudio {

// Reads the table of contents through libcdio and checks it for sense: a damaged image
// (a truncated .bin, say) gives tracks beyond its lead-out, which we refuse.
class CdioToc {
public:
    static std::optional<Toc> read(CdIo_t* cdio, Text* problem = nullptr);
};

} // namespace cdaudio
