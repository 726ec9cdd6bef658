#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/base/UniqueHandle.h"
#include "cdaudio/media/InputFile.h"

#include <cstdint>
#include <sndfile.h>
#include <string>

namespace cdaudio {

// One audio file of a rip, read through libsndfile as CD audio (s16 stereo at 44100 Hz).
// Owns its SNDFILE and the descriptor libsndfile reads. Move-only.
class SoundFile {
public:
    enum class Kind { Decoded, RawLittleEndian, RawBigEndian }; // WAVE/FLAC/...; BINARY; MOTOROLA

    // Reads `file` (a regular one); empty with why not in `problem` (naming no file) when it
    // cannot be read or is not 44.1 kHz 16-bit stereo.
    static SoundFile open(InputFile file, Kind kind, Text& problem);

    explicit operator bool() const noexcept { return static_cast<bool>(file_); }
    std::int64_t sampleFrames() const noexcept { return sampleFrames_; } // as its header gives

    // Reads `count` sample frames from `first` into `out` (interleaved s16 stereo); what the file
    // does not hold (cut short, or past its end) becomes silence. False on a decoding error.
    bool read(std::int64_t first, std::int64_t count, std::int16_t* out);

private:
    InputFile input_; // before file_: closed after libsndfile is done with it
    UniqueHandle<SNDFILE*, sf_close> file_;
    std::int64_t sampleFrames_ = 0;
    std::int64_t cursor_ = -1; // where the next read goes on without a seek; -1 unknown
};

// libsndfile on `file`'s descriptor (a regular file's; the descriptor stays open), or nullptr.
// `info` as sf_open takes it.
SNDFILE* openSoundFile(const InputFile& file, SF_INFO& info);

} // namespace cdaudio
