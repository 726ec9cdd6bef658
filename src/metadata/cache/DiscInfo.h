#pragma once

#include <QString>
#include <vector>

namespace metadata {

// What a lookup found for a disc: the chosen release and one medium of it.
struct DiscInfo {
    struct Track {
        QString title;
        QString artist;
    };
    QString releaseId; // MusicBrainz release id, for the cover
    QString album;
    QString albumArtist;
    bool hasFront = false;     // the Cover Art Archive has a front image for the release
    std::vector<Track> tracks; // [0] is the disc's first track
};

} // namespace metadata
