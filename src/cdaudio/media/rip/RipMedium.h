#pragma once

#include "cdaudio/media/FileIdentity.h"
#include "cdaudio/media/FileWatch.h"
#include "cdaudio/media/Medium.h"
#include "cdaudio/media/rip/RipLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace cdaudio {

// A ripped disc: a cue sheet beside one audio file or one per track (FLAC, WAV, raw BINARY...),
// or a FLAC or WAV with its sheet embedded or implied, played as the disc it was ripped from. Its
// door is an image's: eject() "opens" it, and it "closes" with a disc in when the sheet or any file
// it names changes on disk; a change while closed counts as a new disc too; inotify tells of the
// changes. The audio is decoded on the thread that calls readAudio().
class RipMedium final : public Medium {
public:
    explicit RipMedium(std::string sheet, RipLayout layout);

    std::optional<Toc> readToc() override;
    DiscText readCdText() override;
    bool readAudio(Lsn lsn, int count, std::byte* out) override;
    Tray tray() override;
    bool canEject() const override { return true; }
    bool eject() override;
    bool changed() override;
    int changeFd() const override { return watch_ ? watch_->fd() : -1; }
    bool takeChange() override { return watch_ && watch_->takeChange(); }
    // Called on the thread that calls readToc(), which may change the list.
    std::vector<std::string> files() const override;

private:
    std::vector<FileIdentity> identities() const;

    std::string sheet_;
    std::optional<RipLayout> layout_;
    std::optional<FileWatch> watch_;    // files(), watched from before loaded_ is taken
    std::vector<FileIdentity> loaded_;  // the files as layout_ was read from them
    std::vector<FileIdentity> ejected_; // the files when the door was opened
    bool doorOpen_ = false;
};

} // namespace cdaudio
