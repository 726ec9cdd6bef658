#pragma once

#include "cdaudio/media/FileIdentity.h"
#include "cdaudio/media/FileWatch.h"
#include "cdaudio/media/Medium.h"

#include <string>
#include <vector>

namespace cdaudio {

// The door of a medium made of files, whose rule Medium.h states at eject(); inotify tells of
// the files' changes (changeFd()), so nobody polls them.
class FileDoor {
public:
    // The disc is `files` (the first is the one named), read from them as they are now.
    explicit FileDoor(const std::vector<std::string>& files);

    const std::vector<std::string>& files() const noexcept { return files_; }
    // The disc is now made of these files; the watch keeps its descriptor.
    void setFiles(const std::vector<std::string>& files);
    // What the first file is now: taken before a disc is read from it, for loaded().
    FileIdentity first() const { return FileIdentity::of(files_.front()); }
    // The disc was read from the files, the first as `firstAsRead`, the rest as they are now.
    void loaded(const FileIdentity& firstAsRead);

    Medium::Tray tray();
    void eject();
    bool changed() const { return identities() != loaded_; } // since loaded()
    int changeFd() const noexcept { return watch_.fd(); }
    bool takeChange() { return watch_.takeChange(); }

private:
    std::vector<FileIdentity> identities() const;

    std::vector<std::string> files_;
    FileWatch watch_;                   // before loaded_: a change between the two is seen
    std::vector<FileIdentity> loaded_;  // the files as the disc was read from them
    std::vector<FileIdentity> ejected_; // the files when the door was opened
    bool open_ = false;
};

} // namespace cdaudio
