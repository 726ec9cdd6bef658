#pragma once

#include "Constants.h"
#include "Params.h"

namespace mci {

// An open device: carries out every command but Open, which the device table handles.
class Device {
public:
    virtual ~Device() = default;
    virtual Error Execute(Command command, std::uint32_t flags, Params& params) = 0;
};

// The open device `id` names, nullptr for none: for the typed clients of a device type.
Device* FindDevice(DeviceId id);

} // namespace mci
