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

} // namespace mci
