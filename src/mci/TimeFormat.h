#pragma once

#include "cdaudio/base/Types.h"

#include <cstdint>

// The packed position and length values of the command set.
namespace mci {

// TMSF: track in bits 0-7, minutes 8-15, seconds 16-23, frames 24-31.
constexpr std::uint32_t MakeTmsf(unsigned track, unsigned minutes, unsigned seconds,
                                 unsigned frames) {
    return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16 | (frames & 0xFF) << 24;
}
constexpr unsigned TmsfTrack(std::uint32_t v) {
    return v & 0xFF;
}
constexpr unsigned TmsfMinute(std::uint32_t v) {
    return (v >> 8) & 0xFF;
}
constexpr unsigned TmsfSecond(std::uint32_t v) {
    return (v >> 16) & 0xFF;
}
constexpr unsigned TmsfFrame(std::uint32_t v) {
    return (v >> 24) & 0xFF;
}

// MSF: minutes in bits 0-7, seconds 8-15, frames 16-23.
constexpr std::uint32_t MakeMsf(unsigned minutes, unsigned seconds, unsigned frames) {
    return (minutes & 0xFF) | (seconds & 0xFF) << 8 | (frames & 0xFF) << 16;
}
constexpr unsigned MsfMinute(std::uint32_t v) {
    return v & 0xFF;
}
constexpr unsigned MsfSecond(std::uint32_t v) {
    return (v >> 8) & 0xFF;
}
constexpr unsigned MsfFrame(std::uint32_t v) {
    return (v >> 16) & 0xFF;
}

// A disc's frame (sector) rate belongs to the driver; the command set counts in the same frames.
using cdaudio::kFramesPerSecond;

// A count of frames as MSF; minutes beyond 255 do not fit and are cut.
constexpr std::uint32_t FramesToMsf(std::uint32_t frames) {
    return MakeMsf(frames / (60 * kFramesPerSecond), frames / kFramesPerSecond % 60,
                   frames % kFramesPerSecond);
}
constexpr std::uint32_t MsfToFrames(std::uint32_t msf) {
    return (MsfMinute(msf) * 60 + MsfSecond(msf)) * kFramesPerSecond + MsfFrame(msf);
}

// A disc's MSF addresses count the two-second lead-in before sector 0.
inline constexpr int kMsfLeadIn = 2 * kFramesPerSecond;

// `frames` into `track` as TMSF; minutes beyond 255 do not fit and are cut.
constexpr std::uint32_t FramesToTmsf(unsigned track, std::uint32_t frames) {
    return MakeTmsf(track, frames / (60 * kFramesPerSecond), frames / kFramesPerSecond % 60,
                    frames % kFramesPerSecond);
}
// How many frames into its track a TMSF position is.
constexpr std::uint32_t TmsfToFrames(std::uint32_t tmsf) {
    return (TmsfMinute(tmsf) * 60 + TmsfSecond(tmsf)) * kFramesPerSecond + TmsfFrame(tmsf);
}

} // namespace mci
