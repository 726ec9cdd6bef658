#include "Drives.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fakedrive {

Drives& Drives::get() {
    static Drives* drives = new Drives; // never destroyed: exit handlers may still stat
    return *drives;
}

void Drives::refresh() {
    if (Drive::inside())
        return;
    const char* env = std::getenv("FAKEDRIVE_CONTROL");
    {
        const std::lock_guard lock(mutex_);
        const std::string list = env ? env : "";
        if (list != list_) {
            list_ = list;
            std::vector<std::string> paths;
            std::istringstream items(list);
            for (std::string path; std::getline(items, path, ':');)
                if (!path.empty())
                    paths.push_back(path);
            const std::size_t count = count_.load(std::memory_order_relaxed);
            std::vector<bool> kept(paths.size(), false);
            for (std::size_t i = 0; i < count; ++i) {
                Drive* drive = drives_[i].load(std::memory_order_relaxed);
                if (drive->controlPath().empty())
                    continue;
                bool listed = false;
                for (std::size_t p = 0; p < paths.size(); ++p) {
                    if (paths[p] == drive->controlPath()) {
                        kept[p] = listed = true;
                        break;
                    }
                }
                if (!listed)
                    drive->retire();
            }
            std::size_t next = count;
            for (std::size_t p = 0; p < paths.size() && next < kMaxDrives; ++p) {
                if (kept[p])
                    continue;
                drives_[next].store(new Drive(paths[p], static_cast<unsigned>(next)),
                                    std::memory_order_release);
                ++next;
            }
            count_.store(next, std::memory_order_release);
        }
    }
    const std::size_t count = count_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
        drives_[i].load(std::memory_order_acquire)->refresh();
}

Drive* Drives::byNode(dev_t device, ino_t inode) const {
    const std::size_t count = count_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
        Drive* drive = drives_[i].load(std::memory_order_acquire);
        if (drive->isNode(device, inode))
            return drive;
    }
    return nullptr;
}

Drive* Drives::byFd(int fd) const {
    if (fd < 0 || !active())
        return nullptr;
    struct stat st {};
    if (::syscall(SYS_newfstatat, fd, "", &st, AT_EMPTY_PATH) != 0)
        return nullptr;
    return byNode(st.st_dev, st.st_ino);
}

std::string Drives::placeholderFor(const char* path) {
    std::string placeholder;
    if (!path || path[0] != '/' || !active() || Drive::inside())
        return placeholder;
    const std::size_t count = count_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
        if (drives_[i].load(std::memory_order_acquire)->answersTo(path, placeholder))
            break;
    return placeholder;
}

void Drives::closing(int fd) {
    const std::size_t count = count_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
        drives_[i].load(std::memory_order_acquire)->closing(fd);
}

} // namespace fakedrive
