#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/base/UniqueHandle.h"
#include "cdaudio/media/InputFile.h"

#include <cstdint>
#include <sndfile.h>
#include <string>

namespace cdaudio {

// One audio file of a rip, read through libsndfile as CD audio (s16 stereo at 44100 Hz).
// Owns its SNDFILE, which reads a descriptor of its own. Move-only.
class SoundFile {
public:
    enum class Kind { Decoded, RawLittleEndian, RawBigEndian }; // WAVE/FLAC/...; BINARY; MOTOROLA

    // Reads `input` (a regular file, open); empty with why not in `problem` (naming no file)
    // when it cannot be read or is not 44.1 kHz 16-bit stereo.
    static SoundFile open(const InputFile& input, Kind kind, Text& problem);

    explicit operator bool() const noexcept { return static_cast<bool>(file_); }
    std::int64_t sampleFrames() const noexcept { return sampleFrames_; } // as its header gives

    // Reads `count` sample frames from `first` into `out` (interleaved s16 stereo); what the file
    // does not hold (cut short, or past its end) becomes silence. False on a decoding error.
    bool read(std::int64_t first, std::int64_t count, std::int16_t* out);

private:
    UniqueHandle<SNDFILE*, sf_close> file_;
    std::int64_t sampleFrames_ = 0;
    std::int64_t cursor_ = -1; // where the next read goes on without a seek; -1 unknown
};

// libsndfile on a copy of `file`'s descriptor, which the SNDFILE owns; nullptr, with why not in
// `why` where given, when `file` is no open regular file or libsndfile cannot read it. `info` as
// sf_open takes it (a zero format: libsndfile tells it).
SNDFILE* openSoundFile(const InputFile& file, SF_INFO& info, const char** why = nullptr);

} // namespace cdaudio
