#include "DiskEvents.h"

#include <libudev.h>
#include <sys/stat.h>
#include <utility>

namespace cdaudio {

DiskEvents::DiskEvents(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return;
    device_ = st.st_rdev;
    udev_ = udev_new();
    if (!udev_)
        return;
    // A monitor without udevd would never hear anything: leave it to the caller's probe.
    udev_queue* queue = udev_queue_new(udev_);
    const bool running = queue && udev_queue_get_udev_is_active(queue) != 0;
    udev_queue_unref(queue);
    if (running)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk") < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        reset();
        return;
    }
    fd_ = udev_monitor_get_fd(monitor_);
}

DiskEvents::~DiskEvents() {
    reset();
}

DiskEvents::DiskEvents(DiskEvents&& other) noexcept
    : udev_(std::exchange(other.udev_, nullptr))
    , monitor_(std::exchange(other.monitor_, nullptr))
    , device_(other.device_)
    , fd_(std::exchange(other.fd_, -1)) {}

DiskEvents& DiskEvents::operator=(DiskEvents&& other) noexcept {
    if (this != &other) {
        reset();
        udev_ = std::exchange(other.udev_, nullptr);
        monitor_ = std::exchange(other.monitor_, nullptr);
        device_ = other.device_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void DiskEvents::reset() noexcept {
    if (monitor_)
        udev_monitor_unref(std::exchange(monitor_, nullptr));
    if (udev_)
        udev_unref(std::exchange(udev_, nullptr));
    fd_ = -1;
}

bool DiskEvents::takeChange() {
    bool about = false;
    // The monitor's socket does not block: this ends when nothing is pending.
    while (udev_device* event = monitor_ ? udev_monitor_receive_device(monitor_) : nullptr) {
        if (udev_device_get_devnum(event) == device_)
            about = true;
        udev_device_unref(event);
    }
    return about;
}

} // namespace cdaudio
