/*
 * Builds Windows bitmap files in memory and, beside the bytes, the image a correct decoder must
 * produce from them. Headers writes the fixed 54 bytes first; the makers then append the palette,
 * if there is one, and the pixel data, an order the stored offset depends on. The patterned makers
 * take file bytes and expected pixels from the same colour functions in the same loop, so the two
 * stay in step. The stored rows run bottom-up unless a top-down file is asked for.
 */
#include "BitmapWriter.h"

#include <QtEndian>
#include <vector>

namespace {

void Put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The caller must append exactly `paletteEntries` four-byte entries and then `imageSize` bytes, or
// the offsets written here are wrong. With 256 entries the pixels start at 14 + 40 + 1024 = 1078.
QByteArray Headers(qint32 width, qint32 height, quint16 bitCount, quint32 compression,
                   quint32 paletteEntries, quint32 imageSize) {
    const quint32 offBits = 14 + 40 + paletteEntries * 4;
    QByteArray out;
    out.append("BM", 2);
    Put32(out, offBits + imageSize);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, quint32(width));
    // A negative height keeps its bit pattern through the cast: -2 is stored as 0xFFFFFFFE, which
    // a reader of the signed field takes as two rows stored from the top.
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, bitCount);
    Put32(out, compression);
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, paletteEntries);
    Put32(out, 0);
    return out;
}

// The multipliers are odd, so within 256 indices no channel value repeats and no two entries look
// alike. Index 3 gives red 304 & 0xFF = 48, green 260 & 0xFF = 4 and blue 94.
QRgb PaletteColor(int index) {
    return qRgb((index * 97 + 13) & 0xFF, (index * 53 + 101) & 0xFF, (index * 29 + 7) & 0xFF);
}

QRgb DirectColor(int x, int y) {
    return qRgb((x * 37 + y * 3) & 0xFF, (y * 41 + 5) & 0xFF, (x * 7 + y * 13 + 60) & 0xFF);
}

} // namespace

QByteArray MakeBitmapHeader(qint32 width, qint32 height, quint16 bitCount, quint32 compression,
                            quint32 colorsUsed) {
    // The image size is 0 and nothing follows the headers, not even the palette that `colorsUsed`
    // announces.
    return Headers(width, height, bitCount, compression, colorsUsed, 0);
}

TestBitmap MakeBitmap(int width, int height, int bitCount, bool topDown) {
    const int colors = bitCount <= 8 ? 1 << bitCount : 0;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes and take (120
    // + 31) / 32 * 4 = 16.
    const int stride = (width * bitCount + 31) / 32 * 4;
    TestBitmap result;
    result.expected = QImage(width, height, QImage::Format_RGB32);
    QByteArray pixels(stride * height, '\0');
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        auto* line = reinterpret_cast<unsigned char*>(pixels.data()) + row * stride;
        for (int x = 0; x < width; ++x) {
            if (colors) {
                const int index = (x + 3 * y) % colors;
                const int bit = x * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 1 has bit
                // 4 and shift 0, the low half of byte 0. The OR relies on the buffer starting out
                // zeroed.
                const int shift = 8 - bitCount - bit % 8;
                line[bit / 8] = static_cast<unsigned char>(line[bit / 8] | (index << shift));
                result.expected.setPixel(x, y, PaletteColor(index));
            } else {
                const QRgb color = DirectColor(x, y);
                unsigned char* pixel = line + x * (bitCount / 8);
                // Pixels are stored blue first. At 32 bits the fourth byte keeps its zero.
                pixel[0] = static_cast<unsigned char>(qBlue(color));
                pixel[1] = static_cast<unsigned char>(qGreen(color));
                pixel[2] = static_cast<unsigned char>(qRed(color));
                result.expected.setPixel(x, y, color);
            }
        }
    }
    result.file = Headers(width, topDown ? -height : height, quint16(bitCount), 0, quint32(colors),
                          quint32(pixels.size()));
    for (int i = 0; i < colors; ++i) {
        const QRgb color = PaletteColor(i);
        result.file.append(char(qBlue(color)));
        result.file.append(char(qGreen(color)));
        result.file.append(char(qRed(color)));
        result.file.append('\0');
    }
    result.file.append(pixels);
    return result;
}

TestBitmap MakeRle8Bitmap(int width, int height) {
    TestBitmap result;
    result.expected = QImage(width, height, QImage::Format_RGB32);
    QByteArray data;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        // Bands of 5 pixels, the colour index changing with the band and the row.
        for (int x = 0; x < width; x += 5) {
            const int run = qMin(5, width - x);
            const int index = (x / 5 + y) % 256;
            // A run is a count byte and a colour index; a width of 12 gives runs of 5, 5 and 2.
            data.append(char(run));
            data.append(char(index));
            for (int i = 0; i < run; ++i)
                result.expected.setPixel(x + i, y, PaletteColor(index));
        }
        // Two zero bytes end the row; a zero and a one, after the last row, end the bitmap.
        data.append('\0');
        data.append('\0');
    }
    data.append('\0');
    data.append('\1');
    result.file = Headers(width, height, 8, 1, 256, quint32(data.size()));
    for (int i = 0; i < 256; ++i) {
        const QRgb color = PaletteColor(i);
        result.file.append(char(qBlue(color)));
        result.file.append(char(qGreen(color)));
        result.file.append(char(qRed(color)));
        result.file.append('\0');
    }
    result.file.append(data);
    return result;
}

TestBitmap MakeSolidBitmap(int width, int height, QRgb color) {
    const int stride = (width * 24 + 31) / 32 * 4;
    TestBitmap result;
    result.expected = QImage(width, height, QImage::Format_RGB32);
    result.expected.fill(color);
    QByteArray pixels(stride * height, '\0');
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            char* pixel = pixels.data() + row * stride + x * 3;
            pixel[0] = char(qBlue(color));
            pixel[1] = char(qGreen(color));
            pixel[2] = char(qRed(color));
        }
    }
    result.file = Headers(width, height, 24, 0, 0, quint32(pixels.size()));
    result.file.append(pixels);
    return result;
}
