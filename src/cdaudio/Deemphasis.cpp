#include "cdaudio/Deemphasis.h"

#include <cmath>
#include <numbers>

namespace cdaudio {
namespace {

// H(z) = g (1 - q/z) / (1 - p/z), g = (1 - p) / (1 - q): pole and zero fitted minimax (in dB)
// to (1 + j w 15us) / (1 + j w 50us) over 20 Hz - 20 kHz at 44100 Hz; unity gain at DC.
constexpr double kPole = 0.6275382285181234;
constexpr double kZero = 0.19142850592549715;
constexpr double kGain = (1 - kPole) / (1 - kZero);

std::int16_t toSample(double value) {
    const double rounded = std::nearbyint(value);
    if (rounded > 32767)
        return 32767;
    if (rounded < -32768)
        return -32768;
    return static_cast<std::int16_t>(rounded);
}

} // namespace

void Deemphasis::reset() {
    history_ = false;
    active_ = false;
}

void Deemphasis::process(std::int16_t* samples, std::size_t sampleFrames, bool flagged) {
    if (sampleFrames == 0)
        return;
    if (flagged && !active_) {
        for (std::size_t c = 0; c < 2; ++c) {
            const double from = history_ ? last_[c] : samples[c];
            state_[c] = Channel{from, from}; // the steady state of a constant input
        }
    }
    active_ = flagged;
    history_ = true;
    last_ = {samples[2 * sampleFrames - 2], samples[2 * sampleFrames - 1]};
    if (!flagged)
        return;
    for (std::size_t i = 0; i < 2 * sampleFrames; ++i) {
        Channel& channel = state_[i % 2];
        const double x = samples[i];
        const double y = kGain * (x - kZero * channel.x1) + kPole * channel.y1;
        channel.x1 = x;
        channel.y1 = y;
        samples[i] = toSample(y);
    }
}

double Deemphasis::analogueGain(double hz) {
    const double w = 2 * std::numbers::pi * hz;
    const double zero = w * 15e-6;
    const double pole = w * 50e-6;
    return std::sqrt((1 + zero * zero) / (1 + pole * pole));
}

} // namespace cdaudio
