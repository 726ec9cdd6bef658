#include "FileTime.h"

#include <QFile>
#include <sys/stat.h>
#include <utime.h>

namespace testsupport {

bool bumpMtime(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    const utimbuf times{st.st_atime, st.st_mtime + 5};
    return ::utime(name.constData(), &times) == 0;
}

} // namespace testsupport
