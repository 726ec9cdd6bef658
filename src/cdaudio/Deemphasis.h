#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cdaudio {

// The 50/15 us de-emphasis of CD audio mastered with pre-emphasis, for s16 stereo at 44100 Hz:
// a first-order shelf computed per sample in double precision, within 0.07 dB of the analogue
// response from 20 Hz to 20 kHz. Unflagged audio passes untouched. Going into a flagged run
// the filter starts from the sample before it as if that had lasted forever, so switching at a
// track boundary adds no step; state carries over from one call to the next.
class Deemphasis {
public:
    // A new stream: the next samples have no history.
    void reset();
    // Filters `sampleFrames` interleaved stereo sample frames in place if `flagged`; else only
    // remembers them.
    void process(std::int16_t* samples, std::size_t sampleFrames, bool flagged);

    // |H| of the analogue filter at `hz`, for checking the digital one.
    static double analogueGain(double hz);

private:
    struct Channel {
        double x1 = 0;
        double y1 = 0;
    };
    std::array<Channel, 2> state_{};
    std::array<std::int16_t, 2> last_{}; // the last input sample of each channel
    bool history_ = false;               // last_ holds a real sample
    bool active_ = false;                // the previous samples were filtered
};

} // namespace cdaudio
