#pragma once

#include "Types.h"

#include <cstddef>
#include <optional>

namespace cdaudio {

// The disc behind a narrow interface: a drive or image through libcdio, or a test's fake.
// The player calls a medium from one thread at a time.
class Medium {
public:
    virtual ~Medium() = default;
    enum class Tray { ClosedWithDisc, ClosedEmpty, Open };
    virtual std::optional<Toc> readToc() = 0; // nullopt: no readable disc
    // The CD-Text of the disc the last readToc() found; most discs have none.
    virtual DiscText readCdText() { return {}; }
    // Reads `count` audio sectors (2352 bytes each, s16le stereo) at `lsn` into `out`;
    // false on a read error (the caller plays silence for those sectors).
    virtual bool readAudio(Lsn lsn, int count, std::byte* out) = 0;
    virtual Tray tray() = 0; // may block briefly: only called off the UI thread
    virtual bool canEject() const = 0;
    virtual bool eject() = 0;   // opens the tray
    virtual bool changed() = 0; // a new disc (or a changed image file) since the last readToc()
};

} // namespace cdaudio
