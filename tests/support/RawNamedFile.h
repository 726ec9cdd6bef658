#pragma once

#include <QByteArray>

namespace testsupport {

// A file whose path is given as bytes, which need not be UTF-8 (a Latin-1 name from an old
// archive): QFile and QTemporaryDir take names as QStrings and would lose them. The file goes
// with this object, since QTemporaryDir cannot remove it.
class RawNamedFile {
public:
    RawNamedFile(QByteArray path, const QByteArray& content);
    ~RawNamedFile();
    RawNamedFile(const RawNamedFile&) = delete;
    RawNamedFile& operator=(const RawNamedFile&) = delete;

    bool isValid() const { return valid_; }
    const QByteArray& path() const { return path_; }
    // Its file URL with every byte outside ASCII's letters, digits and "/-._~" escaped.
    QByteArray url() const;

private:
    QByteArray path_;
    bool created_ = false;
    bool valid_ = false;
};

} // namespace testsupport
