#pragma once

#include "Constants.h"
#include "Params.h"

#include <QString>
#include <optional>

// The entry points of the media control layer, all on the user-interface thread.
namespace mci {

// Sends one command to a device (to none for Open) and returns 0 or an error code.
Error SendCommand(DeviceId id, Command command, std::uint32_t flags, Params& params);

// The text for an error code; nullopt when the layer has none for it.
std::optional<QString> ErrorString(Error error);

} // namespace mci
