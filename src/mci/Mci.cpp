#include "Mci.h"

#include "DeviceTypes.h"
#include "ErrorText.h"

#include <map>
#include <memory>

namespace mci {

namespace {

struct DeviceTable {
    std::map<DeviceId, std::unique_ptr<Device>> devices;
    DeviceId next = 1;
};

DeviceTable& Table() {
    static DeviceTable table;
    return table;
}

Error Open(std::uint32_t flags, Params& params) {
    if (!(flags & MCI_OPEN_TYPE))
        return MCIERR_MISSING_PARAMETER;
    Error error = 0;
    const QString element = (flags & MCI_OPEN_ELEMENT) ? params.elementName : QString();
    std::unique_ptr<Device> device = OpenDeviceOfType(params.deviceType, element, &error);
    if (!device)
        return error;
    DeviceTable& table = Table();
    const DeviceId id = table.next++;
    table.devices.emplace(id, std::move(device));
    params.deviceId = id;
    return 0;
}

} // namespace

Error SendCommand(DeviceId id, Command command, std::uint32_t flags, Params& params) {
    if (command == Command::Open)
        return Open(flags, params);
    Device* device = FindDevice(id);
    if (!device)
        return MCIERR_INVALID_DEVICE_ID;
    const Error error = device->Execute(command, flags, params);
    if (command == Command::Close && error == 0)
        Table().devices.erase(id);
    return error;
}

Device* FindDevice(DeviceId id) {
    const DeviceTable& table = Table();
    const auto it = table.devices.find(id);
    return it == table.devices.end() ? nullptr : it->second.get();
}

std::optional<QString> ErrorString(Error error) {
    return ErrorText(error);
}

} // namespace mci
