#pragma once

#include <string>
#include <sys/types.h>

struct udev;
struct udev_monitor;

namespace cdaudio {

// The kernel's change events of one block device (a new disc, an emptied drive, the eject
// button) through udev's monitor. Only where udev runs: without it fd() is -1. Move-only.
class DiskEvents {
public:
    explicit DiskEvents(const std::string& device);
    ~DiskEvents();
    DiskEvents(DiskEvents&& other) noexcept;
    DiskEvents& operator=(DiskEvents&& other) noexcept;
    DiskEvents(const DiskEvents&) = delete;
    DiskEvents& operator=(const DiskEvents&) = delete;

    int fd() const noexcept { return fd_; }
    // Reads the pending events without blocking; true if one was about the device.
    bool takeChange();

private:
    void reset() noexcept;

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    dev_t device_ = 0;
    int fd_ = -1;
};

} // namespace cdaudio
