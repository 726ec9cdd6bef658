#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/base/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace cdaudio {

// A name looked at with stat(), which never blocks, and opened for reading only where it is a
// regular file, a folder or a block device, with O_NONBLOCK|O_NOCTTY, so that a drive without a
// disc answers at once and a name swapped for a FIFO in between is opened without waiting for a
// writer; fstat() then tells what was opened. A FIFO, a socket or a character device is never
// opened at all (opening a serial port or a watchdog does something). The driver reads every
// file a disc is made of through one of these, the libraries reading its descriptor; what
// libcdio opens by name is checked through one first. Move-only.
class InputFile {
public:
    static InputFile open(const std::string& path);

    const std::string& path() const noexcept { return path_; }
    bool exists() const noexcept { return exists_; } // stat() found it
    bool isOpen() const noexcept { return static_cast<bool>(fd_); }
    int fd() const noexcept { return fd_.get(); } // -1 where it is not open
    int error() const noexcept { return error_; } // errno of the stat() or open() that failed

    bool isRegular() const noexcept { return exists_ && S_ISREG(status_.st_mode); }
    bool isFolder() const noexcept { return exists_ && S_ISDIR(status_.st_mode); }
    bool isBlockDevice() const noexcept { return exists_ && S_ISBLK(status_.st_mode); }
    std::int64_t size() const noexcept { return static_cast<std::int64_t>(status_.st_size); }

    // Up to `max` bytes from `offset` of a regular file that is open, leaving the descriptor's
    // own offset where it is; fewer at its end, none on error.
    std::string read(std::size_t max, std::int64_t offset = 0) const;
    // A copy of the descriptor for a library that takes one over, at the file's start (where
    // libsndfile and libFLAC take it to begin); -1, with errno set, where there is none.
    int copyAtStart() const;

private:
    std::string path_;
    bool exists_ = false;
    struct stat status_ {};
    UniqueFd fd_;
    int error_ = 0;
};

// Why a file that a sheet or a TOC file names, there as a FIFO, a socket or a device, is refused;
// `name` as the sheet writes it.
Text notAFile(const std::string& name);

} // namespace cdaudio
