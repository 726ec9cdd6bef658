#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cdaudio {

// Two units of audio, never to be mixed up: a frame is the disc's 1/75 s (one sector; MSF's F),
// a sample frame one left and one right s16le sample at 44100 Hz.
using Lsn = std::int32_t; // logical sector number, one per frame
inline constexpr int kFramesPerSecond = 75;
inline constexpr int kSampleRate = 44100; // sample frames a second
inline constexpr int kSectorBytes = 2352; // one sector of s16le stereo at 44100 Hz
inline constexpr int kSampleFrameBytes = 4;
inline constexpr int kSampleFramesPerSector = kSectorBytes / kSampleFrameBytes; // 588
static_assert(kSampleFramesPerSector * kFramesPerSecond == kSampleRate);

struct Track {
    int number;
    Lsn start;  // INDEX 01
    Lsn length; // frames up to the next track's start (or the lead-out)
    bool audio;
    Lsn pregap = 0; // INDEX 00 frames before `start`, counted in the previous track's length
    bool preEmphasis = false; // mastered with 50/15 us pre-emphasis: played through de-emphasis
};

struct Toc {
    int firstTrack;
    int lastTrack;
    std::vector<Track> tracks;
    Lsn leadout;
};

// A track's CD-Text in UTF-8; empty where the disc has none.
struct TrackText {
    std::string title;
    std::string performer;
};
using DiscText = std::map<int, TrackText>; // by track number; 0 is the disc itself

enum class Mode { NotReady, Stopped, Playing, Open }; // Open = drive door (tray) open
enum class Result { Ok, NoMedium, NotReady, NoSoundServer, OutOfRange, IoError };

} // namespace cdaudio
