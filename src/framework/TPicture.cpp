#include "TPicture.h"

#include "Exception.h"
#include "Strings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 CoreHeaderSize = 12;
constexpr qint64 InfoHeaderSize = 40;
constexpr qint64 LargestInfoHeaderSize = 124;
constexpr qint64 MaxSide = 16384;
// Qt refuses to decode into more than this many megabytes; a skin needs a few kilobytes.
constexpr int AllocationLimitMB = 256;
constexpr qint64 MaxFileSize = qint64(AllocationLimitMB) * 1024 * 1024;

enum Compression : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3 };

std::uint16_t U16(const QByteArray& data, qint64 at) {
    return qFromLittleEndian<std::uint16_t>(data.constData() + at);
}

std::uint32_t U32(const QByteArray& data, qint64 at) {
    return qFromLittleEndian<std::uint32_t>(data.constData() + at);
}

std::int32_t I32(const QByteArray& data, qint64 at) {
    return qFromLittleEndian<std::int32_t>(data.constData() + at);
}

[[noreturn]] void Invalid() {
    throw EInvalidGraphic(Strings::InvalidBitmap());
}

// Checks what follows the file header before Qt's reader sees it, so that a crafted header
// can never make it allocate more than the file could fill.
void CheckBitmapHeader(const QByteArray& data) {
    const qint64 length = data.size();
    if (length < FileHeaderSize + 4)
        Invalid();
    const qint64 offBits = U32(data, 10);
    const qint64 infoSize = U32(data, 14);
    if (infoSize != CoreHeaderSize &&
        (infoSize < InfoHeaderSize || infoSize > LargestInfoHeaderSize))
        Invalid();
    if (FileHeaderSize + infoSize > length)
        Invalid();

    const qint64 info = FileHeaderSize;
    qint64 width = 0;
    qint64 height = 0;
    unsigned planes = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = BiRgb;
    qint64 colorsUsed = 0;
    if (infoSize == CoreHeaderSize) {
        width = U16(data, info + 4);
        height = U16(data, info + 6);
        planes = U16(data, info + 8);
        bitCount = U16(data, info + 10);
    } else {
        width = I32(data, info + 4);
        height = I32(data, info + 8);
        planes = U16(data, info + 12);
        bitCount = U16(data, info + 14);
        compression = U32(data, info + 16);
        colorsUsed = U32(data, info + 32);
    }
    const bool topDown = height < 0;
    height = std::abs(height);
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide || planes != 1)
        Invalid();

    switch (compression) {
    case BiRgb:
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
            bitCount != 32)
            Invalid();
        break;
    case BiRle8:
    case BiRle4:
        if (bitCount != (compression == BiRle8 ? 8u : 4u) || topDown)
            Invalid();
        break;
    case BiBitfields:
        if (bitCount != 16 && bitCount != 32)
            Invalid();
        break;
    default:
        Invalid();
    }
    if (bitCount <= 8 && colorsUsed > (qint64(1) << bitCount))
        Invalid();

    qint64 headers = FileHeaderSize + infoSize;
    if (bitCount <= 8) {
        const qint64 entries = colorsUsed ? colorsUsed : qint64(1) << bitCount;
        headers += entries * (infoSize == CoreHeaderSize ? 3 : 4);
    } else if (compression == BiBitfields && infoSize == InfoHeaderSize) {
        headers += 12;
    }
    const qint64 dataStart = offBits >= FileHeaderSize + infoSize ? offBits : headers;
    if (dataStart > length)
        Invalid();
    const qint64 available = length - dataStart;
    if (compression == BiRle8 || compression == BiRle4) {
        // A run of two bytes gives at most 255 pixels.
        if (width * height > (available / 2) * 255)
            Invalid();
    } else {
        const qint64 stride = (width * bitCount + 31) / 32 * 4;
        if (stride * height > available)
            Invalid();
    }
}

QByteArray ReadAll(QFile& file) {
    if (!file.isSequential()) {
        if (file.size() > MaxFileSize)
            Invalid();
        return file.readAll();
    }
    // A device without a size (a pipe) is read only as far as any bitmap could reach.
    QByteArray data;
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        data += chunk;
        if (data.size() > MaxFileSize)
            Invalid();
    }
    return data;
}

} // namespace

TPicture::TPicture(QObject* parent)
    : QObject(parent) {}

void TPicture::LoadFromFile(const QString& fileName) {
    if (!fileName.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        Invalid();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Strings::FOpenError(fileName));
    const QByteArray data = ReadAll(file);
    if (data.isEmpty()) {
        Clear();
        return;
    }
    if (data.size() < FileHeaderSize)
        throw EReadError(Strings::ReadError());
    if (data[0] != 'B' || data[1] != 'M')
        Invalid();
    CheckBitmapHeader(data);

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // BMP is built into Qt Gui; guessing would load every image plugin to ask it.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(AllocationLimitMB);
    const QImage image = reader.read();
    if (image.isNull())
        Invalid();
    Assign(QPixmap::fromImage(image));
}

void TPicture::Assign(const QPixmap& bitmap) {
    bitmap_ = bitmap;
    icon_ = QIcon();
    isIcon_ = false;
    emit Changed();
}

void TPicture::Assign(const QIcon& icon) {
    bitmap_ = QPixmap();
    icon_ = icon;
    isIcon_ = !icon.isNull();
    emit Changed();
}

void TPicture::Clear() {
    const bool wasEmpty = Empty();
    bitmap_ = QPixmap();
    icon_ = QIcon();
    isIcon_ = false;
    if (!wasEmpty)
        emit Changed();
}

int TPicture::Width() const {
    return isIcon_ ? IconSize : bitmap_.width();
}

int TPicture::Height() const {
    return isIcon_ ? IconSize : bitmap_.height();
}
