#pragma once

#include "cdaudio/base/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace cdaudio {

// A file opened for reading with O_NONBLOCK|O_NOCTTY, so that open() returns at once whatever
// the name is (a FIFO with no writer, a terminal, a drive with no disc) and fstat() tells what
// it is before anything reads it; libraries then read the descriptor, not the name. Every file
// the driver reads a disc from is opened this way. Move-only.
class InputFile {
public:
    // Never blocks; an empty InputFile, with the open's errno in error(), where it fails.
    static InputFile open(const std::string& path);

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }
    const std::string& path() const noexcept { return path_; }
    int fd() const noexcept { return fd_.get(); }
    int error() const noexcept { return error_; }

    bool isRegular() const noexcept { return *this && S_ISREG(status_.st_mode); }
    bool isFolder() const noexcept { return *this && S_ISDIR(status_.st_mode); }
    bool isBlockDevice() const noexcept { return *this && S_ISBLK(status_.st_mode); }
    std::int64_t size() const noexcept { return static_cast<std::int64_t>(status_.st_size); }

    // Up to `max` bytes from `offset` of a regular file, leaving the descriptor's own offset
    // where it is (libsndfile takes that as the file's start); fewer at its end, none on error.
    std::string read(std::size_t max, std::int64_t offset = 0) const;

private:
    std::string path_;
    UniqueFd fd_;
    int error_ = 0;
    struct stat status_ {};
};

} // namespace cdaudio
