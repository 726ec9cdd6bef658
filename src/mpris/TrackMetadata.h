#pragma once

#include <QDBusObjectPath>
#include <QVariantMap>

class PlayerSnapshot;

// The Metadata property of the current track.
class TrackMetadata {
public:
    static QDBusObjectPath TrackId(unsigned track);
    static QVariantMap Of(const PlayerSnapshot& snapshot);
};
