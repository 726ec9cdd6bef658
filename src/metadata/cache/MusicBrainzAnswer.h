#pragma once

#include "DiscInfo.h"
#include "DiscToc.h"

#include <QByteArray>
#include <optional>

namespace metadata {

// The answer of the MusicBrainz web service to /ws/2/discid/<id>?inc=recordings+artist-credits
// (JSON), turned into what is shown for the disc.
class MusicBrainzAnswer {
public:
    enum class Kind { Found, NotFound, Malformed };

    // Of all releases, the medium with the disc's track count wins, then the one whose track
    // lengths lie closest to the disc's (the sum of the differences), then the earliest
    // release date (an unknown date last), then the lowest release id. A medium that lists
    // the disc id among its discs comes before all others.
    static Kind Parse(const QByteArray& json, const DiscToc& toc, const QString& discId,
                      DiscInfo* info);
    // A release id as MusicBrainz makes them (a lower-case UUID), safe to put in a URL.
    static bool IsReleaseId(const QString& id);
};

} // namespace metadata
