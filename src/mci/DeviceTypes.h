#pragma once

#include "Device.h"

#include <QString>
#include <memory>

namespace mci {

// Opens a device of the named type ("CDAudio"); on failure returns nullptr and an error code.
std::unique_ptr<Device> OpenDeviceOfType(const QString& type, const QString& element, Error* error);

} // namespace mci
