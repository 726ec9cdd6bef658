#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>

// The picture of an image control: empty, a bitmap or an icon. Changed() fires whenever it
// is replaced.
class TPicture : public QObject {
    Q_OBJECT
public:
    explicit TPicture(QObject* parent = nullptr);

    // Reads a Windows bitmap file. A missing or unreadable file raises EFOpenError, a file
    // shorter than the bitmap file header EReadError, anything that is not a valid bitmap
    // EInvalidGraphic; a file of length 0 gives an empty picture.
    void LoadFromFile(const QString& fileName);
    void Assign(const QPixmap& bitmap);
    void Assign(const QIcon& icon);
    void Clear();

    bool Empty() const { return !isIcon_ && bitmap_.isNull(); }
    bool IsIcon() const { return isIcon_; }
    QPixmap Bitmap() const { return bitmap_; }
    QIcon Icon() const { return icon_; }
    int Width() const;
    int Height() const;

    // Icons are drawn at the system's large icon size.
    static constexpr int IconSize = 32;

signals:
    void Changed();

private:
    QPixmap bitmap_;
    QIcon icon_;
    bool isIcon_ = false;
};
