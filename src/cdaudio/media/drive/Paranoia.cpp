#include "cdaudio/media/drive/Paranoia.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace cdaudio {
namespace {

constexpr int kRetries = 3;
// Before it verifies a stretch paranoia reads this far past it, to push the stretch out of the
// drive's cache. Its default (1200 sectors, 16 s of audio) would delay the first sound of a play
// by several seconds at a quiet speed; a player verifies against the nearer past.
constexpr int kCacheModelSectors = 100;

// Paranoia's callback carries no context; the reading thread's own flag records failures.
thread_local bool sectorFailed = false;

// Paranoia retries an unreadable stretch without end, reading it again and again. The drive's
// read hook counts the failures of one sector's reading and, past a few, answers as a drive
// without a disc would: the one error paranoia gives up on at once.
constexpr int kMaxFailedReads = 4;
thread_local int failedReads = 0;
using ReadAudio = long (*)(cdrom_drive_t*, void*, lsn_t, long);
std::atomic<ReadAudio> driverRead{nullptr};

long boundedRead(cdrom_drive_t* drive, void* buffer, lsn_t begin, long sectors) {
    if (failedReads >= kMaxFailedReads) {
        errno = ENOMEDIUM;
        return -1;
    }
    const long read = driverRead.load()(drive, buffer, begin, sectors);
    if (read < sectors)
        ++failedReads;
    return read;
}

void onProgress(long, paranoia_cb_mode_t mode) {
    if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP)
        sectorFailed = true;
}

} // namespace

Paranoia::Paranoia(cdrom_drive_t* drive) {
    if (!drive)
        return;
    if (drive->read_audio != boundedRead) {
        driverRead = drive->read_audio; // the same for every drive of the driver
        drive->read_audio = boundedRead;
    }
    paranoia_.reset(cdio_paranoia_init(drive));
    if (paranoia_) {
        cdio_paranoia_modeset(paranoia_.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        cdio_paranoia_cachemodel_size(paranoia_.get(), kCacheModelSectors);
    }
}

void Paranoia::reset() noexcept {
    paranoia_.reset();
    next_ = -1;
}

bool Paranoia::read(Lsn lsn, int count, std::byte* out) {
    if (!paranoia_)
        return false;
    if (lsn != next_)
        cdio_paranoia_seek(paranoia_.get(), lsn, SEEK_SET);
    for (int i = 0; i < count; ++i) {
        std::byte* sector = out + static_cast<std::size_t>(i) * kSectorBytes;
        sectorFailed = false;
        failedReads = 0;
        const int16_t* data = cdio_paranoia_read_limited(paranoia_.get(), onProgress, kRetries);
        if (!data || sectorFailed) {
            // Each further sector would cost paranoia's whole retry round again: give up on
            // the rest of the block and let the caller read past the damage.
            next_ = -1;
            return false;
        }
        std::memcpy(sector, data, kSectorBytes);
    }
    next_ = lsn + count;
    return true;
}

} // namespace cdaudio
