#pragma once

#include "cdaudio/base/Types.h"
#include "cdaudio/base/UniqueHandle.h"

#include <cdio/paranoia/paranoia.h>
#include <cstddef>

namespace cdaudio {

// Owns a paranoia reader on an open CddaDrive. Move-only. Reads verify and retry a bounded
// number of times, then give up on the sector, so a scratch cannot hang playback.
class Paranoia {
public:
    Paranoia() = default;
    explicit Paranoia(cdrom_drive_t* drive);

    explicit operator bool() const noexcept { return static_cast<bool>(paranoia_); }
    void reset() noexcept;

    // Reads `count` sectors at `lsn`; false when a sector stays unreadable, giving up on the
    // rest of the block.
    bool read(Lsn lsn, int count, std::byte* out);

private:
    UniqueHandle<cdrom_paranoia_t*, cdio_paranoia_free> paranoia_;
    Lsn next_ = -1; // where the reader stands, to skip needless seeks
};

} // namespace cdaudio
