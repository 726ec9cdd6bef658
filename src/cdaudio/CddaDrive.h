#pragma once

#include <cdio/paranoia/cdda.h>

namespace cdaudio {

// Owns a libcdio-cdda drive made from a CdIo_t it does not own. Move-only.
class CddaDrive {
public:
    CddaDrive() = default;
    ~CddaDrive();
    CddaDrive(CddaDrive&& other) noexcept;
    CddaDrive& operator=(CddaDrive&& other) noexcept;
    CddaDrive(const CddaDrive&) = delete;
    CddaDrive& operator=(const CddaDrive&) = delete;

    // Identifies and opens the drive behind `cdio`; empty on failure.
    static CddaDrive open(CdIo_t* cdio);

    cdrom_drive_t* get() const noexcept { return drive_; }
    explicit operator bool() const noexcept { return drive_ != nullptr; }
    void reset() noexcept;

private:
    explicit CddaDrive(cdrom_drive_t* drive) noexcept
        : drive_(drive) {}
    cdrom_drive_t* drive_ = nullptr;
};

} // namespace cdaudio
