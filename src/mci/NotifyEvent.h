#pragma once

#include "Constants.h"

#include <QEvent>

namespace mci {

// The completion notice of a command sent with MCI_NOTIFY, posted to the callback object.
class NotifyEvent : public QEvent {
public:
    NotifyEvent(DeviceId device, std::uint32_t status)
        : QEvent(EventType())
        , device_(device)
        , status_(status) {}

    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    DeviceId Device() const { return device_; }
    std::uint32_t Status() const { return status_; }

private:
    DeviceId device_;
    std::uint32_t status_;
};

} // namespace mci
