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

// The fields of a BITMAPCOREHEADER or BITMAPINFOHEADER that decide how much a bitmap holds.
struct TBitmapInfo {
    qint64 Size = 0;
    qint64 Width = 0;
    qint64 Height = 0;
    bool TopDown = false;
    unsigned Planes = 0;
    unsigned BitCount = 0;
    std::uint32_t Compression = BiRgb;
    qint64 ColorsUsed = 0;
};

TBitmapInfo ReadInfoHeader(const QByteArray& data, qint64 infoSize) {
    const qint64 info = FileHeaderSize;
    TBitmapInfo header;
    header.Size = infoSize;
    if (infoSize == CoreHeaderSize) {
        header.Width = U16(data, info + 4);
        header.Height = U16(data, info + 6);
        header.Planes = U16(data, info + 8);
        header.BitCount = U16(data, info + 10);
    } else {
        header.Width = I32(data, info + 4);
        header.Height = I32(data, info + 8);
        header.Planes = U16(data, info + 12);
        header.BitCount = U16(data, info + 14);
        header.Compression = U32(data, info + 16);
        header.ColorsUsed = U32(data, info + 32);
    }
    header.TopDown = header.Height < 0;
    header.Height = std::abs(header.Height);
    return header;
}

// The depths each compression allows, and a palette no larger than the depth can index.
void CheckFormat(const TBitmapInfo& header) {
    const unsigned bitCount = header.BitCount;
    switch (header.Compression) {
    case BiRgb:
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
            bitCount != 32)
            Invalid();
        break;
    case BiRle8:
    case BiRle4:
        if (bitCount != (header.Compression == BiRle8 ? 8u : 4u) || header.TopDown)
            Invalid();
        break;
    case BiBitfields:
        if (bitCount != 16 && bitCount != 32)
            Invalid();
        break;
    default:
        Invalid();
    }
    if (bitCount <= 8 && header.ColorsUsed > (qint64(1) << bitCount))
        Invalid();
}

// The pixels the header promises fit in what the file holds after `offBits`.
void CheckPixelsFit(const TBitmapInfo& header, qint64 offBits, qint64 length) {
    qint64 headers = FileHeaderSize + header.Size;
    if (header.BitCount <= 8) {
        const qint64 entries = header.ColorsUsed ? header.ColorsUsed : qint64(1) << header.BitCount;
        headers += entries * (header.Size == CoreHeaderSize ? 3 : 4);
    } else if (header.Compression == BiBitfields && header.Size == InfoHeaderSize) {
        headers += 12;
    }
    const qint64 dataStart = offBits >= FileHeaderSize + header.Size ? offBits : headers;
    if (dataStart > length)
        Invalid();
    const qint64 available = length - dataStart;
    if (header.Compression == BiRle8 || header.Compression == BiRle4) {
        // A run of two bytes gives at most 255 pixels.
        if (header.Width * header.Height > (available / 2) * 255)
            Invalid();
    } else {
        const qint64 stride = (header.Width * header.BitCount + 31) / 32 * 4;
        if (stride * header.Height > available)
            Invalid();
    }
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

    const TBitmapInfo header = ReadInfoHeader(data, infoSize);
    if (header.Width < 1 || header.Width > MaxSide || header.Height < 1 ||
        header.Height > MaxSide || header.Planes != 1)
        Invalid();
    CheckFormat(header);
    CheckPixelsFit(header, offBits, length);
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
        const QByteArray chunk = file.read(qint64{64} * 1024);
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
