#include "cdaudio/media/FileWatch.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/inotify.h>

namespace cdaudio {

FileWatch::FileWatch(const std::string& path)
    : FileWatch(std::vector<std::string>{path}) {}

FileWatch::FileWatch(const std::vector<std::string>& paths)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ && !watch(paths))
        fd_ = UniqueFd();
}

bool FileWatch::watch(const std::vector<std::string>& paths) {
    // No IN_MODIFY: a writer closes the file when done, and every write in a busy folder would
    // wake us.
    constexpr std::uint32_t kMask = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR;
    std::vector<std::pair<int, std::string>> files;
    for (const auto& path : paths) {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // The same folder twice gives the same watch descriptor.
        const int watch = ::inotify_add_watch(fd_.get(), folder.c_str(), kMask);
        if (watch < 0)
            return false;
        files.emplace_back(watch, slash == std::string::npos ? path : path.substr(slash + 1));
    }
    // Folders no file is in any more stop waking us.
    for (const auto& [watch, name] : files_) {
        if (std::none_of(files.begin(), files.end(),
                         [watch = watch](const auto& file) { return file.first == watch; }))
            ::inotify_rm_watch(fd_.get(), watch);
    }
    files_ = std::move(files);
    return true;
}

bool FileWatch::takeChange() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool about = false;
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
        if (got <= 0)
            return about;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // The folder itself went away or moved: its files did too.
            const int watch = event.wd;
            const bool aboutFolder = event.len == 0;
            about = about || std::any_of(files_.begin(), files_.end(), [&](const auto& file) {
                        return file.first == watch && (aboutFolder || file.second == name);
                    });
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

} // namespace cdaudio
