#include "cdaudio/media/drive/DiskEvents.h"

#include <libudev.h>
#include <sys/stat.h>

namespace cdaudio {

DiskEvents::DiskEvents(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return;
    device_ = st.st_rdev;
    udev_.reset(udev_new());
    if (!udev_)
        return;
    // A monitor without udevd would never hear anything: leave it to the caller's probe.
    udev_queue* queue = udev_queue_new(udev_.get());
    const bool running = queue && udev_queue_get_udev_is_active(queue) != 0;
    udev_queue_unref(queue);
    if (running)
        monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "block", "disk") < 0 ||
        udev_monitor_enable_receiving(monitor_.get()) < 0) {
        monitor_.reset();
        udev_.reset();
    }
}

bool DiskEvents::takeChange() {
    bool about = false;
    // The monitor's socket does not block: this ends when nothing is pending.
    while (udev_device* event = monitor_ ? udev_monitor_receive_device(monitor_.get()) : nullptr) {
        if (udev_device_get_devnum(event) == device_)
            about = true;
        udev_device_unref(event);
    }
    return about;
}

} // namespace cdaudio
