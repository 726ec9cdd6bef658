#include "cdaudio/media/rip/SoundFile.h"

#include "cdaudio/base/Types.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace cdaudio {
namespace {

constexpr int kChannels = 2;

Text describe(const SF_INFO& info) {
    Text bits;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
        bits = Text(QT_TRANSLATE_NOOP("cdaudio", "16-bit"));
        break;
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        bits = Text(QT_TRANSLATE_NOOP("cdaudio", "8-bit"));
        break;
    case SF_FORMAT_PCM_24:
        bits = Text(QT_TRANSLATE_NOOP("cdaudio", "24-bit"));
        break;
    case SF_FORMAT_PCM_32:
        bits = Text(QT_TRANSLATE_NOOP("cdaudio", "32-bit"));
        break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        bits = Text(QT_TRANSLATE_NOOP("cdaudio", "floating-point"));
        break;
    default:
        bits = Text(QT_TRANSLATE_NOOP("cdaudio", "not 16-bit"));
        break;
    }
    const Text rate = Text::asIs(std::to_string(info.samplerate));
    const Text channels = Text::asIs(std::to_string(info.channels));
    return info.channels == 1
               ? Text(QT_TRANSLATE_NOOP("cdaudio", "%1 Hz, %2 channel, %3"), {rate, channels, bits})
               : Text(QT_TRANSLATE_NOOP("cdaudio", "%1 Hz, %2 channels, %3"),
                      {rate, channels, bits});
}

bool sixteenBit(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_VORBIS: // lossy formats have no sample size: they decode to 16 bits
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
        return true;
    default:
        return false;
    }
}

constexpr std::size_t kMagicBytes = 12;

// The first bytes of the formats libsndfile reads that rips come in, as libsndfile itself tells
// them: WAV (RIFF, RIFX or RF64 holding WAVE; Wave64), AIFF, FLAC, Ogg (Vorbis, Opus), CAF, AU,
// and MP3 (a tag, or a frame's sync).
bool looksLikeSound(const std::string& head) {
    if (head.size() < kMagicBytes)
        return false;
    const std::string_view bytes(head);
    const std::string_view form = bytes.substr(8, 4);
    for (const char* container : {"RIFF", "RIFX", "RF64"})
        if (bytes.starts_with(container) && form == "WAVE")
            return true;
    if (bytes.starts_with("FORM") && (form == "AIFF" || form == "AIFC"))
        return true;
    for (const char* magic : {"riff", "fLaC", "OggS", "caff", ".snd", "dns.", "ID3"})
        if (bytes.starts_with(magic))
            return true;
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    return first == 0xff && (second & 0xe0) == 0xe0;
}

} // namespace

SNDFILE* openSoundFile(const InputFile& file, SF_INFO& info, const char** why) {
    const auto failed = [why](const char* reason) -> SNDFILE* {
        if (why)
            *why = reason;
        return nullptr;
    };
    if (!file.isOpen())
        return failed(std::strerror(file.error()));
    if (!file.isRegular())
        return failed(std::strerror(EINVAL));
    // A format libsndfile does not know it takes for a Mac resource fork and looks for one by
    // name ("._", ".AppleDouble/") with a blocking open(): only what starts as one of the
    // formats rips come in reaches it. Raw audio is never guessed at.
    if (info.format == 0 && !looksLikeSound(file.read(kMagicBytes)))
        return failed(sf_error_number(SF_ERR_UNRECOGNISED_FORMAT));
    // libsndfile may close the descriptor it fails on even where told not to: a copy of its own.
    const int copy = file.copyAtStart();
    if (copy < 0)
        return failed(std::strerror(errno));
    SNDFILE* sound = sf_open_fd(copy, SFM_READ, &info, SF_TRUE);
    return sound ? sound : failed(sf_strerror(nullptr));
}

SoundFile SoundFile::open(const InputFile& input, Kind kind, Text& problem) {
    SF_INFO info{};
    if (kind != Kind::Decoded) {
        info.samplerate = kSampleRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 |
                      (kind == Kind::RawLittleEndian ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
    }
    SoundFile file;
    const char* why = nullptr;
    file.file_.reset(openSoundFile(input, info, &why));
    if (!file.file_) {
        problem = Text(QT_TRANSLATE_NOOP("cdaudio", "it cannot be read as audio (%1)"),
                       {Text::asIs(why)});
        return {};
    }
    if (info.samplerate != kSampleRate || info.channels != kChannels || !sixteenBit(info.format)) {
        problem = Text(QT_TRANSLATE_NOOP(
                           "cdaudio", "it is not CD audio (%1; only 44.1 kHz 16-bit stereo plays)"),
                       {describe(info)});
        return {};
    }
    file.sampleFrames_ = std::max<sf_count_t>(0, info.frames);
    file.cursor_ = 0;
    return file;
}

bool SoundFile::read(std::int64_t first, std::int64_t count, std::int16_t* out) {
    std::int64_t got = 0;
    bool ok = true;
    if (file_ && first < sampleFrames_) {
        const std::int64_t wanted = std::min(count, sampleFrames_ - first);
        if (cursor_ != first && sf_seek(file_.get(), first, SEEK_SET) != first) {
            ok = false;
        } else {
            got = std::max<sf_count_t>(0, sf_readf_short(file_.get(), out, wanted));
            if (got < wanted && sf_error(file_.get()) != SF_ERR_NO_ERROR)
                ok = false;
        }
        cursor_ = ok ? first + got : -1;
    }
    if (got < count)
        std::memset(out + got * kChannels, 0,
                    static_cast<std::size_t>(count - got) * kChannels * sizeof(std::int16_t));
    return ok;
}

} // namespace cdaudio
