#pragma once

#include "UniqueFd.h"

#include <string>

namespace cdaudio {

// Tells through inotify when one file is touched, rewritten, replaced, created or removed. It
// watches the folder, so a file renamed over the path counts too.
class FileWatch {
public:
    explicit FileWatch(const std::string& path); // fd() is -1 if inotify is not available
    int fd() const noexcept { return fd_.get(); }
    // Reads the pending events without blocking; true if one was about the file.
    bool takeChange();

private:
    UniqueFd fd_;
    std::string name_;
};

} // namespace cdaudio
