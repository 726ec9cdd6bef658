#pragma once

#include "cdaudio/base/UniqueFd.h"

#include <string>
#include <utility>
#include <vector>

namespace cdaudio {

// Tells through inotify when one of some files is touched, rewritten, replaced, created or
// removed. It watches their folders, so a file renamed over a path counts too.
class FileWatch {
public:
    explicit FileWatch(const std::string& path); // fd() is -1 if inotify is not available
    explicit FileWatch(const std::vector<std::string>& paths);
    int fd() const noexcept { return fd_.get(); }
    // Watches these files instead, on the same descriptor, so whoever polls fd() keeps hearing;
    // false if a folder cannot be watched.
    bool watch(const std::vector<std::string>& paths);
    // Reads the pending events without blocking; true if one was about a watched file.
    bool takeChange();

private:
    UniqueFd fd_;
    std::vector<std::pair<int, std::string>> files_; // the folder's watch, the file's name
};

} // namespace cdaudio
