#include "RawNamedFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace testsupport {

RawNamedFile::RawNamedFile(QByteArray path, const QByteArray& content)
    : path_(std::move(path)) {
    const int fd = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    created_ = fd >= 0;
    if (!created_)
        return;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    valid_ = ::close(fd) == 0 && written;
}

RawNamedFile::~RawNamedFile() {
    // Only our own: a file that was there already stays.
    if (created_)
        ::unlink(path_.constData());
}

QByteArray RawNamedFile::url() const {
    return "file://" + path_.toPercentEncoding("/");
}

} // namespace testsupport
