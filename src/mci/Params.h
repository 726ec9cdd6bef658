#pragma once

#include "Constants.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class QObject;

namespace mci {

// The one parameter record of every command; each command reads and writes the fields its
// flags name.
struct Params {
    QPointer<QObject> callback;    // MCI_NOTIFY: receives a NotifyEvent
    QString deviceType;            // Open, MCI_OPEN_TYPE
    QString elementName;           // Open, MCI_OPEN_ELEMENT; Load, MCI_LOAD_FILE
    DeviceId deviceId = 0;         // Open: the new device
    std::uint32_t from = 0;        // Play, MCI_FROM
    std::uint32_t to = 0;          // Play and Seek, MCI_TO
    std::uint32_t item = 0;        // Status, GetDevCaps, SetAudio
    std::uint32_t track = 0;       // Status, MCI_TRACK
    std::uint32_t timeFormat = 0;  // Set, MCI_SET_TIME_FORMAT
    std::uint32_t value = 0;       // SetAudio, MCI_DGV_SETAUDIO_VALUE
    std::uint32_t returnValue = 0; // Status, GetDevCaps
    QString returnText;            // Info
};

} // namespace mci
