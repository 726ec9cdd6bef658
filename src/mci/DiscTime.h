#pragma once

#include "Constants.h"
#include "cdaudio/base/Types.h"

#include <cstdint>

// The command set's positions and lengths on a disc, worked out from one copy of its table of
// contents: a query takes the player's table once and asks all it needs of that copy, so that
// a disc changed meanwhile cannot give it half an answer of each.
namespace mci {

// The track numbered `number`, or nullptr where the disc has none.
const cdaudio::Track* FindTrack(const cdaudio::Toc& toc, unsigned number);
// The track a sector lies in: the last one starting at or before it, the first for a sector
// before every track; nullptr on a disc of no tracks.
const cdaudio::Track* TrackAt(const cdaudio::Toc& toc, cdaudio::Lsn lsn);
// The whole disc's length: from its first track's start to the lead-out.
cdaudio::Lsn DiscLength(const cdaudio::Toc& toc);

// The sector a position in the time format `format` names, or MCIERR_OUTOFRANGE for one before
// the disc, past its lead-out or in a track it does not have. A TMSF position in a track before
// the disc's first (a program's "rewind to track 1") counts from the first track's start.
Error PositionToLsn(const cdaudio::Toc& toc, std::uint32_t format, std::uint32_t position,
                    cdaudio::Lsn* lsn);
// A sector as a position in `format`: TMSF into the track it lies in, MSF counting the lead-in.
std::uint32_t LsnToPosition(const cdaudio::Toc& toc, std::uint32_t format, cdaudio::Lsn lsn);
// A length in frames as `format` gives lengths: milliseconds, else MSF (TMSF lengths are MSF).
std::uint32_t FramesToLength(std::uint32_t format, cdaudio::Lsn frames);

} // namespace mci
