#pragma once

#include "mci/Constants.h"
#include "metadata/cache/DiscToc.h"

#include <array>
#include <cstdint>
#include <optional>

namespace metadata {

// Reads the disc's table of contents through the media control layer, as any other client of
// the device would: in MSF for exact frames, the device's time format put back afterwards.
// On the user-interface thread, like every command.
class TocReader {
public:
    // A few queries that differ between any two discs one is likely to put in; nullopt while
    // the device has no disc.
    using Fingerprint = std::array<std::uint32_t, 4>;
    static std::optional<Fingerprint> Peek(mci::DeviceId device);
    // The whole table; nullopt while there is no disc or no disc id can be made of it.
    static std::optional<DiscToc> Read(mci::DeviceId device);
};

} // namespace metadata
