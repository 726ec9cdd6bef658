#include "cdaudio/media/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cdaudio {
namespace {

bool isOpenable(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode) || S_ISBLK(mode);
}

} // namespace

InputFile InputFile::open(const std::string& path) {
    InputFile file;
    file.path_ = path;
    if (::stat(path.c_str(), &file.status_) != 0) {
        file.error_ = errno;
        return file;
    }
    file.exists_ = true;
    if (!isOpenable(file.status_.st_mode))
        return file;
    file.fd_.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.fd_) {
        file.error_ = errno;
        return file;
    }
    // What was opened, which need not be what stat() saw a moment before.
    if (::fstat(file.fd_.get(), &file.status_) != 0 || !isOpenable(file.status_.st_mode)) {
        file.error_ = errno;
        file.fd_.reset();
    }
    return file;
}

std::string InputFile::read(std::size_t max, std::int64_t offset) const {
    std::string bytes;
    if (!isOpen() || !isRegular())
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

int InputFile::copyAtStart() const {
    if (!isOpen()) {
        errno = EBADF;
        return -1;
    }
    const int copy = ::fcntl(fd(), F_DUPFD_CLOEXEC, 0);
    if (copy >= 0 && ::lseek(copy, 0, SEEK_SET) != 0) {
        const int why = errno;
        ::close(copy);
        errno = why;
        return -1;
    }
    return copy;
}

Text notAFile(const std::string& name) {
    return Text(
        QT_TRANSLATE_NOOP("cdaudio", "the file \"%1\" it names is a pipe, a socket or a device"),
        {Text::asIs(name)});
}

} // namespace cdaudio
