#include "cdaudio/media/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cdaudio {

InputFile InputFile::open(const std::string& path) {
    InputFile file;
    file.path_ = path;
    file.fd_.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.fd_ || ::fstat(file.fd_.get(), &file.status_) != 0) {
        file.error_ = errno;
        file.fd_.reset();
    }
    return file;
}

std::string InputFile::read(std::size_t max, std::int64_t offset) const {
    std::string bytes;
    if (!isRegular())
        return bytes;
    bytes.resize(max);
    std::size_t got = 0;
    while (got < max) {
        const ssize_t n = ::pread(fd(), bytes.data() + got, max - got, offset + std::int64_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace cdaudio
