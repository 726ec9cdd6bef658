#pragma once

#include <cdio/cdio.h>
#include <string>

namespace cdaudio {

// Owns a CdIo_t. Move-only.
class CdioHandle {
public:
    CdioHandle() = default;
    explicit CdioHandle(CdIo_t* cdio) noexcept
        : cdio_(cdio) {}
    ~CdioHandle();
    CdioHandle(CdioHandle&& other) noexcept;
    CdioHandle& operator=(CdioHandle&& other) noexcept;
    CdioHandle(const CdioHandle&) = delete;
    CdioHandle& operator=(const CdioHandle&) = delete;

    // Opens a drive or image, letting libcdio pick the driver; empty on failure.
    static CdioHandle open(const std::string& source);

    CdIo_t* get() const noexcept { return cdio_; }
    explicit operator bool() const noexcept { return cdio_ != nullptr; }
    bool isImage() const; // bin/cue, cdrdao or nrg driver: no real tray behind it
    void reset() noexcept;

private:
    CdIo_t* cdio_ = nullptr;
};

} // namespace cdaudio
