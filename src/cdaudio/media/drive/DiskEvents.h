#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <libudev.h>
#include <string>
#include <sys/types.h>

namespace cdaudio {

// The kernel's change events of one block device (a new disc, an emptied drive, the eject
// button) through udev's monitor. Only where udev runs: without it fd() is -1. Move-only.
class DiskEvents {
public:
    explicit DiskEvents(const std::string& device);

    int fd() const noexcept { return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1; }
    // Reads the pending events without blocking; true if one was about the device.
    bool takeChange();

private:
    UniqueHandle<udev*, udev_unref> udev_;
    UniqueHandle<udev_monitor*, udev_monitor_unref> monitor_; // after udev_: it goes first
    dev_t device_ = 0;
};

} // namespace cdaudio
