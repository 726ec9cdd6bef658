#pragma once

#include "cdaudio/media/FileIdentity.h"
#include "cdaudio/media/FileWatch.h"
#include "cdaudio/media/Medium.h"
#include "cdaudio/media/cdio/CdioHandle.h"

#include <string>

namespace cdaudio {

// A disc-image file (.cue/.bin, cdrdao .toc, .nrg) as a disc in a drive. An image has no tray,
// so its door is played: eject() "opens" it, and it "closes" again with a disc in when the
// image file changes on disk (another mtime, size or inode, e.g. after `touch disc.cue` or
// replacing the file). A change while the door is closed counts as a new disc too. inotify
// tells of the changes, so nobody polls the file.
class ImageMedium final : public Medium {
public:
    // Takes an already opened image, so that opening errors are reported by the caller.
    ImageMedium(std::string path, CdioHandle cdio);

    std::optional<Toc> readToc() override;
    DiscText readCdText() override;
    bool readAudio(Lsn lsn, int count, std::byte* out) override;
    Tray tray() override;
    bool canEject() const override { return true; }
    bool eject() override;
    bool changed() override;
    int changeFd() const override { return watch_.fd(); }
    bool takeChange() override { return watch_.takeChange(); }
    std::vector<std::string> files() const override { return {path_}; }

private:
    std::string path_;
    FileWatch watch_; // before loaded_: a change between the two is seen
    CdioHandle cdio_;
    FileIdentity loaded_;  // the file as cdio_ was opened from it
    FileIdentity ejected_; // the file when the door was opened
    bool doorOpen_ = false;
    Lsn leadout_ = 0;
};

} // namespace cdaudio
