#pragma once

#include "mci/CdAudioClient.h"
#include "metadata/cache/DiscToc.h"

#include <optional>

namespace metadata {

// The disc's table of contents as the disc id is made of it, read from the device as any other
// client reads it. On the user-interface thread, like every command.
class TocReader {
public:
    // What the device's table is now; nullopt while it has no disc. Any two discs one is likely
    // to put in differ in it.
    static std::optional<mci::CdAudioClient::Contents> Peek(mci::DeviceId device);
    // The whole table; nullopt while there is no disc or no disc id can be made of it.
    static std::optional<DiscToc> Read(mci::DeviceId device);
};

} // namespace metadata
