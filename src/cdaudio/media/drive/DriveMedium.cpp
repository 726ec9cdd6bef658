#include "cdaudio/media/drive/DriveMedium.h"

#include "cdaudio/base/UniqueFd.h"
#include "cdaudio/media/cdio/CdioCdText.h"
#include "cdaudio/media/cdio/CdioLog.h"
#include "cdaudio/media/cdio/CdioToc.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>

namespace cdaudio {
namespace {

// Far quieter than a drive's full speed, yet twice what paranoia's verifying reads of a jittery
// drive need to stay ahead of the sound (at 4x they barely keep up).
constexpr int kQuietSpeed = 8;

// The node is there but no drive answers behind it (unplugged, or the driver is gone).
bool driveGone(int error) {
    return error == ENODEV || error == ENXIO || error == ENOENT;
}

} // namespace

const MediumKind DriveMedium::kKind{"drive", DriveMedium::owns, DriveMedium::open};

std::unique_ptr<Medium> DriveMedium::open(const InputFile& file, Text& error) {
    CdioLog::clearLast();
    CdioHandle cdio = CdioHandle::open(file.path());
    if (!cdio) {
        error = CdioHandle::openFailure(file.path());
        return nullptr;
    }
    return std::make_unique<DriveMedium>(file.path(), std::move(cdio));
}

DriveMedium::DriveMedium(std::string device, CdioHandle cdio)
    : device_(std::move(device))
    , cdio_(std::move(cdio))
    , events_(device_) {
    cdio_drive_read_cap_t read = 0;
    cdio_drive_write_cap_t write = 0;
    cdio_drive_misc_cap_t misc = 0;
    if (cdio_) {
        cdio_get_drive_cap(cdio_.get(), &read, &write, &misc);
        canEject_ = (misc & CDIO_DRIVE_CAP_MISC_EJECT) != 0 && misc != CDIO_DRIVE_CAP_ERROR &&
                    misc != CDIO_DRIVE_CAP_UNKNOWN;
    }
}

DriveMedium::~DriveMedium() {
    closeReader();
}

void DriveMedium::closeReader() noexcept {
    paranoia_.reset();
    drive_.reset();
    damaged_ = false;
}

DiscText DriveMedium::readCdText() {
    return CdioCdText::read(cdio_.get());
}

std::optional<Toc> DriveMedium::readToc() {
    // libcdio caches the TOC in the handle: a new disc needs a new handle.
    closeReader();
    cdio_ = CdioHandle::open(device_);
    sawNoDisc_ = false;
    if (!cdio_)
        return std::nullopt;
    cdio_get_media_changed(cdio_.get()); // clears the drive's flag
    return CdioToc::read(cdio_.get());
}

bool DriveMedium::readAudio(Lsn lsn, int count, std::byte* out) {
    if (!cdio_)
        return false;
    // Paranoia spends seconds on every sector it cannot read; over a damaged stretch that
    // would starve the sound, so plain reads cross it and paranoia takes over behind it.
    if (damaged_) {
        const bool ok = readPlain(lsn, count, out);
        // Back to paranoia once its overlap no longer reaches into the damage.
        cleanBlocks_ = ok && count > 1 ? cleanBlocks_ + 1 : 0;
        if (cleanBlocks_ >= 2)
            damaged_ = false;
        return ok;
    }
    if (!paranoia_) {
        drive_ = CddaDrive::open(cdio_.get());
        paranoia_ = Paranoia(drive_.get());
        if (!paranoia_)
            return false;
    }
    if (paranoia_.read(lsn, count, out))
        return true;
    damaged_ = true;
    cleanBlocks_ = 0;
    return readPlain(lsn, count, out);
}

bool DriveMedium::readPlain(Lsn lsn, int count, std::byte* out) {
    return cdio_read_audio_sectors(cdio_.get(), out, lsn, static_cast<uint32_t>(count)) ==
           DRIVER_OP_SUCCESS;
}

void DriveMedium::beginPlay() {
    // A drive that refuses the speed plays at its own.
    if (cdio_)
        cdio_set_speed(cdio_.get(), kQuietSpeed);
}

Medium::Tray DriveMedium::tray() {
    // O_NONBLOCK opens the node even with no disc or an open tray.
    const UniqueFd fd(::open(device_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int status = fd ? ::ioctl(fd.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT) : -1;
    if (status < 0 && driveGone(errno)) {
        sawNoDisc_ = true;
        return Tray::ClosedEmpty;
    }
    Tray tray = Tray::ClosedWithDisc;
    switch (status) {
    case CDS_TRAY_OPEN:
        tray = Tray::Open;
        break;
    case CDS_NO_DISC:
    case CDS_DRIVE_NOT_READY:
        tray = Tray::ClosedEmpty;
        break;
    case CDS_DISC_OK:
        tray = Tray::ClosedWithDisc;
        break;
    default: // CDS_NO_INFO or no ioctl: trust what libcdio could read
        tray = cdio_ ? Tray::ClosedWithDisc : Tray::ClosedEmpty;
        break;
    }
    if (tray != Tray::ClosedWithDisc)
        sawNoDisc_ = true;
    return tray;
}

bool DriveMedium::eject() {
    closeReader();
    cdio_.reset();
    sawNoDisc_ = true;
    return cdio_eject_media_drive(device_.c_str()) == DRIVER_OP_SUCCESS;
}

bool DriveMedium::changed() {
    if (sawNoDisc_)
        return true;
    const UniqueFd fd(::open(device_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return fd && ::ioctl(fd.get(), CDROM_MEDIA_CHANGED, CDSL_CURRENT) == 1;
}

} // namespace cdaudio
