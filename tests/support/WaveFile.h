#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace testsupport {

// Writes a plain RIFF WAVE file, for tests that need audio qmaru-mkdisc does not make:
// other rates, channel counts and sample sizes, or one tone running on across files.
class WaveFile {
public:
    // `samples` are interleaved 16-bit; with bits = 24 or 8 they are widened or narrowed.
    static bool write(const QString& path, int rate, int channels, int bits,
                      const std::vector<std::int16_t>& samples);
    // `frames` stereo frames of a sine of `hz` at a quarter of full scale, starting at sample
    // `phase` of the same endless tone.
    static std::vector<std::int16_t> tone(double hz, long frames, long phase = 0);
};

} // namespace testsupport
