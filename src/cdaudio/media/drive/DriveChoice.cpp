#include "cdaudio/media/drive/DriveChoice.h"

#include "cdaudio/base/UniqueFd.h"
#include "cdaudio/media/cdio/CdioHandle.h"
#include "cdaudio/media/cdio/CdioLog.h"
#include "cdaudio/media/cdio/CdioToc.h"

#include <algorithm>
#include <cdio/device.h>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace cdaudio {
namespace {

std::string defaultDrive() {
    char* device = cdio_get_default_device(nullptr);
    if (!device)
        return {};
    std::string name = device;
    std::free(device);
    return name;
}

bool holdsAudioDisc(const std::string& drive) {
    {
        // An open or empty tray first: libcdio reads nonsense tables of contents there.
        const UniqueFd fd(::open(drive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            return false;
        const int status = ::ioctl(fd.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (status == CDS_TRAY_OPEN || status == CDS_NO_DISC || status == CDS_DRIVE_NOT_READY)
            return false;
    }
    const CdioHandle cdio = CdioHandle::open(drive);
    const auto toc = cdio ? CdioToc::read(cdio.get()) : std::nullopt;
    return toc && std::any_of(toc->tracks.begin(), toc->tracks.end(),
                              [](const Track& track) { return track.audio; });
}

} // namespace

std::vector<std::string> DriveChoice::drives() {
    CdioLog::install();
    std::vector<std::string> names;
    char** found = cdio_get_devices(DRIVER_DEVICE);
    if (!found)
        return names;
    // /dev/cdrom is a link to one of the others.
    std::vector<dev_t> seen;
    for (char** name = found; *name; ++name) {
        struct stat st {};
        if (::stat(*name, &st) != 0 || !S_ISBLK(st.st_mode) ||
            std::find(seen.begin(), seen.end(), st.st_rdev) != seen.end())
            continue;
        seen.push_back(st.st_rdev);
        names.emplace_back(*name);
    }
    cdio_free_device_list(found);
    return names;
}

std::string DriveChoice::choose() {
    for (const std::string& drive : drives())
        if (holdsAudioDisc(drive))
            return drive;
    return defaultDrive();
}

} // namespace cdaudio
