#pragma once

#include "Drive.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace fakedrive {

// The simulated drives of the process: one for each control file that $FAKEDRIVE_CONTROL lists
// (separated by ':'). While there is one, the process sees no real optical drive, so that a
// test's drives are all the drives the program can find.
class Drives {
public:
    static Drives& get();

    // Follows the list, then each drive's control file; called from every entry point.
    void refresh();
    bool active() const { return count_.load(std::memory_order_acquire) > 0; }
    // The drive whose placeholder the (device, inode) pair or the descriptor is: lock-free.
    Drive* byNode(dev_t device, ino_t inode) const;
    Drive* byFd(int fd) const;
    // The placeholder behind a device name a drive answers to (e.g. /dev/sr1), else empty.
    std::string placeholderFor(const char* path);
    bool answersTo(const char* path) { return !placeholderFor(path).empty(); }
    void closing(int fd);

private:
    Drives() = default;

    static constexpr std::size_t kMaxDrives = 64;

    std::mutex mutex_;
    std::string list_; // $FAKEDRIVE_CONTROL as last seen
    // Appended to, never shrunk: a retired drive stays, answering nothing, since another
    // thread may be inside it.
    std::array<std::atomic<Drive*>, kMaxDrives> drives_{};
    std::atomic<std::size_t> count_{0};
};

} // namespace fakedrive
