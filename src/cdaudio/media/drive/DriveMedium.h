#pragma once

#include "cdaudio/media/Medium.h"
#include "cdaudio/media/MediumKind.h"
#include "cdaudio/media/cdio/CdioHandle.h"
#include "cdaudio/media/drive/CddaDrive.h"
#include "cdaudio/media/drive/DiskEvents.h"
#include "cdaudio/media/drive/Paranoia.h"

#include <string>

namespace cdaudio {

// A real CD drive: TOC through libcdio, audio through libcdio-paranoia, tray state and disc
// changes through the kernel's CD-ROM ioctls, looked at when udev tells of a change.
class DriveMedium final : public Medium {
public:
    // A block device, opened through libcdio's driver for the system's drives.
    static const MediumKind kKind;

    DriveMedium(std::string device, CdioHandle cdio);
    ~DriveMedium() override;

    std::optional<Toc> readToc() override;
    DiscText readCdText() override;
    bool readAudio(Lsn lsn, int count, std::byte* out) override;
    void beginPlay() override;
    Tray tray() override;
    bool canEject() const override { return canEject_; }
    bool eject() override;
    bool changed() override;
    int changeFd() const override { return events_.fd(); }
    bool takeChange() override { return events_.takeChange(); }

private:
    static bool owns(const InputFile& file) { return file.isBlockDevice(); }
    static std::unique_ptr<Medium> open(const InputFile& file, Text& error);

    void closeReader() noexcept;
    bool readPlain(Lsn lsn, int count, std::byte* out);

    std::string device_;
    CdioHandle cdio_;
    CddaDrive drive_;
    Paranoia paranoia_; // declared after drive_: freed before it
    bool canEject_ = false;
    bool sawNoDisc_ = false; // the tray was open or empty since the last readToc()
    DiskEvents events_;
    bool damaged_ = false; // paranoia gave up: plain reads until blocks read whole again
    int cleanBlocks_ = 0;
};

} // namespace cdaudio
