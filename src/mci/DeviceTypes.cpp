#include "DeviceTypes.h"

#include "CdAudioDevice.h"

namespace mci {

std::unique_ptr<Device> OpenDeviceOfType(const QString& type, const QString& element,
                                         Error* error) {
    if (type.compare(QStringLiteral("CDAudio"), Qt::CaseInsensitive) == 0)
        return CdAudioDevice::Open(element, error);
    *error = MCIERR_INVALID_DEVICE_NAME;
    return nullptr;
}

} // namespace mci
