#pragma once

#include <QByteArray>
#include <QImage>

// Writes Windows bitmap files for the tests, with the image each one must decode to.
struct TestBitmap {
    QByteArray file;
    QImage expected;
};

// An uncompressed bitmap of `bitCount` bits per pixel (1, 4, 8 with a palette; 24, 32
// direct) filled with a pattern that differs from pixel to pixel; `topDown` stores the rows
// from the top.
TestBitmap MakeBitmap(int width, int height, int bitCount, bool topDown = false);

// An 8-bit run-length encoded bitmap, each row one run per colour band.
TestBitmap MakeRle8Bitmap(int width, int height);

// A bitmap of one colour.
TestBitmap MakeSolidBitmap(int width, int height, QRgb color);

// Bytes of a file header and info header only, claiming the given geometry.
QByteArray MakeBitmapHeader(qint32 width, qint32 height, quint16 bitCount, quint32 compression = 0,
                            quint32 colorsUsed = 0);
