#include "WaveFile.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace testsupport {
namespace {

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

bool WaveFile::write(const QString& path, int rate, int channels, int bits,
                     const std::vector<std::int16_t>& samples) {
    QByteArray data;
    for (const std::int16_t sample : samples) {
        if (bits == 8) {
            data.append(static_cast<char>((sample >> 8) + 128));
        } else {
            if (bits == 24)
                data.append('\0');
            put16(data, static_cast<quint16>(sample));
        }
    }
    const int blockAlign = channels * bits / 8;
    QByteArray file("RIFF");
    put32(file, static_cast<quint32>(36 + data.size()));
    file.append("WAVEfmt ");
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, static_cast<quint16>(channels));
    put32(file, static_cast<quint32>(rate));
    put32(file, static_cast<quint32>(rate * blockAlign));
    put16(file, static_cast<quint16>(blockAlign));
    put16(file, static_cast<quint16>(bits));
    file.append("data");
    put32(file, static_cast<quint32>(data.size()));
    file.append(data);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

std::vector<std::int16_t> WaveFile::tone(double hz, long frames, long phase) {
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(frames) * 2);
    const double step = 2 * std::numbers::pi * hz / 44100;
    for (long i = 0; i < frames; ++i) {
        const auto value = static_cast<std::int16_t>(
            std::lround(0.25 * 32767 * std::sin(step * static_cast<double>(i + phase))));
        out.push_back(value);
        out.push_back(value);
    }
    return out;
}

} // namespace testsupport
