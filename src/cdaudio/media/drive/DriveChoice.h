#pragma once

#include <string>
#include <vector>

namespace cdaudio {

// Which of the system's CD drives to play when none is named.
class DriveChoice {
public:
    // The drives as libcdio's scan finds them (/dev/cdrom, /dev/sr0, ...), each drive once.
    static std::vector<std::string> drives();
    // The first drive that holds an audio disc, else the system's default drive; empty when
    // there is no drive at all. Asks each drive for its tray and TOC, which may take a while.
    static std::string choose();
};

} // namespace cdaudio
