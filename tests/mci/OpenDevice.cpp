#include "OpenDevice.h"

using namespace mci;

OpenDevice::OpenDevice(const QString& path) {
    Params params;
    params.deviceType = QStringLiteral("CDAudio");
    params.elementName = path;
    error_ = SendCommand(0, Command::Open, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, params);
    id_ = error_ == 0 ? params.deviceId : 0;
}

OpenDevice::~OpenDevice() {
    Params params;
    if (id_ != 0)
        SendCommand(id_, Command::Close, MCI_WAIT, params);
}

Error OpenDevice::Send(Command command, std::uint32_t flags, Params& params) const {
    return SendCommand(id_, command, flags, params);
}

Error OpenDevice::SetTimeFormat(std::uint32_t format) const {
    Params params;
    params.timeFormat = format;
    return Send(Command::Set, MCI_WAIT | MCI_SET_TIME_FORMAT, params);
}

std::uint32_t OpenDevice::Status(std::uint32_t item, std::optional<unsigned> track,
                                 Error* error) const {
    Params params;
    params.item = item;
    std::uint32_t flags = MCI_WAIT | MCI_STATUS_ITEM;
    if (track) {
        flags |= MCI_TRACK;
        params.track = *track;
    }
    *error = Send(Command::Status, flags, params);
    return params.returnValue;
}

Error OpenDevice::Seek(std::uint32_t to) const {
    Params params;
    params.to = to;
    return Send(Command::Seek, MCI_WAIT | MCI_TO, params);
}
