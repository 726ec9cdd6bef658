// qmaru-mkskin: writes a Windows bitmap to use as Ｑ丸's skin ("skin.bmp").
//
//   qmaru-mkskin OUT.bmp [WIDTH HEIGHT]
//
// The picture is a dark blue gradient with a lighter band behind the status line, 24 bits per
// pixel, bottom-up rows as Windows writes them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::vector<unsigned char> Bitmap(int width, int height) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const auto imageSize = static_cast<std::uint32_t>(stride * height);
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    PutLe(out, 14 + 40 + imageSize, 4);
    PutLe(out, 0, 4);
    PutLe(out, 14 + 40, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, imageSize, 4);
    PutLe(out, 3780, 4);
    PutLe(out, 3780, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int row = height - 1; row >= 0; --row) {
        const bool band = row >= 6 && row < 31;
        for (int x = 0; x < width; ++x) {
            const int shade = 40 + 60 * row / (height > 1 ? height - 1 : 1);
            const unsigned char blue = static_cast<unsigned char>(band ? 120 : shade + 60);
            const unsigned char green = static_cast<unsigned char>(band ? 50 : shade / 2);
            const unsigned char red = static_cast<unsigned char>(band ? 30 : 20 + x * 20 / width);
            out.push_back(blue);
            out.push_back(green);
            out.push_back(red);
        }
        for (int pad = width * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: qmaru-mkskin OUT.bmp [WIDTH HEIGHT]\n";
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 230;
    const int height = argc == 4 ? std::atoi(argv[3]) : 110;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::cerr << "qmaru-mkskin: width and height must be 1..4096\n";
        return 2;
    }
    const std::vector<unsigned char> bitmap = Bitmap(width, height);
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(bitmap.data()),
               static_cast<std::streamsize>(bitmap.size()));
    if (!file) {
        std::cerr << "qmaru-mkskin: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
