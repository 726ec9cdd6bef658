#pragma once

#include "cdaudio/media/FileDoor.h"
#include "cdaudio/media/Medium.h"
#include "cdaudio/media/MediumKind.h"
#include "cdaudio/media/cdio/CdioHandle.h"

#include <string>

namespace cdaudio {

// A cdrdao .toc or a Nero .nrg image read through libcdio, as a disc in a drive. Its door is a
// file's (Medium.h, FileDoor).
class ImageMedium final : public Medium {
public:
    // A regular file named as libcdio names cdrdao's TOC files ("disc.toc"), or one it reads as
    // a Nero image.
    static const MediumKind kKind;

    // Takes an already opened image, so that opening errors are reported by the caller.
    ImageMedium(std::string path, driver_id_t driver, CdioHandle cdio);

    std::optional<Toc> readToc() override;
    DiscText readCdText() override;
    bool readAudio(Lsn lsn, int count, std::byte* out) override;
    Tray tray() override { return door_.tray(); }
    bool canEject() const override { return true; }
    bool eject() override;
    bool changed() override { return door_.changed(); }
    int changeFd() const override { return door_.changeFd(); }
    bool takeChange() override { return door_.takeChange(); }
    std::vector<std::string> files() const override { return door_.files(); }

private:
    // The libcdio driver that reads `file`, or DRIVER_UNKNOWN where it is no image of ours.
    static driver_id_t driverOf(const InputFile& file);
    static bool owns(const InputFile& file);
    static std::unique_ptr<Medium> open(const InputFile& file, Text& error);

    std::string path_;
    driver_id_t driver_;
    FileDoor door_;
    CdioHandle cdio_;
    Lsn leadout_ = 0;
};

} // namespace cdaudio
