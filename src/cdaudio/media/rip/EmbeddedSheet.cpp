#include "cdaudio/media/rip/EmbeddedSheet.h"

#include "cdaudio/base/Types.h"
#include "cdaudio/base/UniqueHandle.h"
#include "cdaudio/media/rip/CueSheetText.h"
#include "cdaudio/media/rip/FlacMetadata.h"
#include "cdaudio/media/rip/SoundFile.h"

#include <cstdio>
#include <sndfile.h>

namespace cdaudio {
namespace {

using SoundHandle = UniqueHandle<SNDFILE*, sf_close>;

// The FILE line of a sheet made here. Its name is never looked up (every FILE line of an
// embedded sheet means the audio file itself), so none of the file's own name goes in it.
constexpr const char* kFileLine = "FILE \"disc\" WAVE\n";

std::string msf(std::uint64_t sampleFrames) {
    const std::uint64_t frames = sampleFrames / kSampleFramesPerSector;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(frames / kFramesPerSecond / 60),
                  static_cast<unsigned long long>(frames / kFramesPerSecond % 60),
                  static_cast<unsigned long long>(frames % kFramesPerSecond));
    return text;
}

// The CUESHEET block as the sheet it was made from. libFLAC checks it against the CD subset
// (offsets on sector boundaries, track numbers, the lead-out) before a line is written.
bool blockSheet(const FLAC__StreamMetadata_CueSheet& block, std::string& utf8, Text& problem) {
    const char* violation = nullptr;
    if (!block.is_cd) {
        problem = Text(QT_TRANSLATE_NOOP("cdaudio", "its CUESHEET block is not a CD's"));
        return false;
    }
    if (!FLAC__format_cuesheet_is_legal(&block, true, &violation)) {
        problem = Text(QT_TRANSLATE_NOOP("cdaudio", "its CUESHEET block is not valid (%1)"),
                       {violation ? Text::asIs(violation)
                                  : Text(QT_TRANSLATE_NOOP("cdaudio", "libFLAC gives no reason"))});
        return false;
    }
    utf8 = kFileLine;
    for (unsigned t = 0; t + 1 < block.num_tracks; ++t) { // the last is the lead-out
        const FLAC__StreamMetadata_CueSheet_Track& track = block.tracks[t];
        char line[32];
        std::snprintf(line, sizeof line, "  TRACK %02u %s\n", unsigned{track.number},
                      track.type == 0 ? "AUDIO" : "MODE1/2352");
        utf8 += line;
        if (track.pre_emphasis)
            utf8 += "    FLAGS PRE\n";
        for (unsigned i = 0; i < track.num_indices; ++i) {
            const auto& index = track.indices[i];
            std::snprintf(line, sizeof line, "    INDEX %02u ", unsigned{index.number});
            utf8 += line + msf(track.offset + index.offset) + "\n";
        }
    }
    return true;
}

} // namespace

bool EmbeddedSheet::isSoundFile(const InputFile& file) {
    if (FlacMetadata::read(file).isFlac())
        return true;
    SF_INFO info{};
    const SoundHandle sound(openSoundFile(file, info));
    if (!sound)
        return false;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

Text EmbeddedSheet::soundFormat(const InputFile& file) {
    SF_INFO info{};
    const SoundHandle sound(openSoundFile(file, info));
    if (!sound)
        return {};
    SF_FORMAT_INFO format{};
    format.format = info.format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof format) != 0 || !format.name)
        return Text(QT_TRANSLATE_NOOP("cdaudio", "an unknown kind"));
    return Text::asIs(format.name);
}

bool EmbeddedSheet::read(const InputFile& file, std::vector<Sheet>& sheets, Text& problem) {
    sheets.clear();
    if (!SoundFile::open(file, SoundFile::Kind::Decoded, problem))
        return false;
    if (const FlacMetadata flac = FlacMetadata::read(file); flac.isFlac()) {
        // A sheet that cannot be had is the first one's problem only where no other is left.
        Text firstProblem;
        std::string bytes;
        if (flac.comment("CUESHEET", bytes)) {
            Sheet sheet{Text(QT_TRANSLATE_NOOP("cdaudio", "its CUESHEET comment")), {}};
            Text why;
            if (CueSheetText::decode(bytes, sheet.utf8, why))
                sheets.push_back(std::move(sheet));
            else
                firstProblem = Text(QT_TRANSLATE_NOOP("cdaudio", "%1: %2"), {sheet.where, why});
        }
        if (const FLAC__StreamMetadata_CueSheet* block = flac.cueSheet()) {
            Sheet sheet{Text(QT_TRANSLATE_NOOP("cdaudio", "its CUESHEET block")), {}};
            Text why;
            if (blockSheet(*block, sheet.utf8, why))
                sheets.push_back(std::move(sheet));
            else if (firstProblem.empty())
                firstProblem = why;
        }
        if (sheets.empty() && !firstProblem.empty()) {
            problem = firstProblem;
            return false;
        }
        if (!sheets.empty())
            return true;
    }
    sheets.push_back(
        Sheet{{}, std::string(kFileLine) + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"});
    return true;
}

} // namespace cdaudio
