#include "Paranoia.h"

#include <cstring>
#include <utility>

namespace cdaudio {
namespace {

constexpr int kRetries = 3;

// Paranoia's callback carries no context; the reading thread's own flag records failures.
thread_local bool sectorFailed = false;

void onProgress(long, paranoia_cb_mode_t mode) {
    if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP)
        sectorFailed = true;
}

} // namespace

Paranoia::Paranoia(cdrom_drive_t* drive) {
    if (!drive)
        return;
    paranoia_ = cdio_paranoia_init(drive);
    if (paranoia_)
        cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
}

Paranoia::~Paranoia() {
    reset();
}

Paranoia::Paranoia(Paranoia&& other) noexcept
    : paranoia_(std::exchange(other.paranoia_, nullptr))
    , next_(other.next_) {}

Paranoia& Paranoia::operator=(Paranoia&& other) noexcept {
    if (this != &other) {
        reset();
        paranoia_ = std::exchange(other.paranoia_, nullptr);
        next_ = other.next_;
    }
    return *this;
}

void Paranoia::reset() noexcept {
    if (paranoia_)
        cdio_paranoia_free(std::exchange(paranoia_, nullptr));
    next_ = -1;
}

bool Paranoia::read(Lsn lsn, int count, std::byte* out) {
    if (!paranoia_)
        return false;
    if (lsn != next_)
        cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        std::byte* sector = out + static_cast<std::size_t>(i) * kSectorBytes;
        sectorFailed = false;
        const int16_t* data = cdio_paranoia_read_limited(paranoia_, onProgress, kRetries);
        if (!data || sectorFailed) {
            std::memset(sector, 0, kSectorBytes);
            ok = false;
        } else {
            std::memcpy(sector, data, kSectorBytes);
        }
    }
    next_ = lsn + count;
    return ok;
}

} // namespace cdaudio
