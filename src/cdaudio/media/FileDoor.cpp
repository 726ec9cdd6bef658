#include "cdaudio/media/FileDoor.h"

namespace cdaudio {

FileDoor::FileDoor(const std::vector<std::string>& files)
    : files_(files)
    , watch_(files_)
    , loaded_(identities()) {}

void FileDoor::setFiles(const std::vector<std::string>& files) {
    if (files == files_)
        return;
    files_ = files;
    watch_.watch(files_);
}

void FileDoor::loaded(const FileIdentity& firstAsRead) {
    loaded_ = identities();
    loaded_.front() = firstAsRead;
}

Medium::Tray FileDoor::tray() {
    const auto now = identities();
    if (open_) {
        if (now == ejected_)
            return Medium::Tray::Open;
        open_ = false;
    }
    return now.front().exists ? Medium::Tray::ClosedWithDisc : Medium::Tray::ClosedEmpty;
}

void FileDoor::eject() {
    open_ = true;
    ejected_ = identities();
}

std::vector<FileIdentity> FileDoor::identities() const {
    std::vector<FileIdentity> all;
    all.reserve(files_.size());
    for (const auto& path : files_)
        all.push_back(FileIdentity::of(path));
    return all;
}

} // namespace cdaudio
