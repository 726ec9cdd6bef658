#include "DiscTime.h"

#include "TimeFormat.h"

#include <algorithm>

namespace mci {

namespace {

std::uint32_t FramesToMilliseconds(cdaudio::Lsn frames) {
    return std::uint32_t(std::max(0, frames)) * 1000u / kFramesPerSecond;
}

} // namespace

const cdaudio::Track* FindTrack(const cdaudio::Toc& toc, unsigned number) {
    for (const cdaudio::Track& track : toc.tracks) {
        if (track.number == int(number))
            return &track;
    }
    return nullptr;
}

const cdaudio::Track* TrackAt(const cdaudio::Toc& toc, cdaudio::Lsn lsn) {
    const cdaudio::Track* found = toc.tracks.empty() ? nullptr : &toc.tracks.front();
    for (const cdaudio::Track& track : toc.tracks) {
        if (track.start <= lsn)
            found = &track;
    }
    return found;
}

cdaudio::Lsn DiscLength(const cdaudio::Toc& toc) {
    return toc.tracks.empty() ? 0 : toc.leadout - toc.tracks.front().start;
}

Error PositionToLsn(const cdaudio::Toc& toc, std::uint32_t format, std::uint32_t position,
                    cdaudio::Lsn* lsn) {
    cdaudio::Lsn result = 0;
    switch (format) {
    case MCI_FORMAT_TMSF: {
        const unsigned number = std::max(TmsfTrack(position), unsigned(toc.firstTrack));
        const cdaudio::Track* track = FindTrack(toc, number);
        if (!track)
            return MCIERR_OUTOFRANGE;
        result = track->start + cdaudio::Lsn(TmsfToFrames(position));
        break;
    }
    case MCI_FORMAT_MSF:
        result = cdaudio::Lsn(MsfToFrames(position)) - kMsfLeadIn;
        break;
    default:
        result = cdaudio::Lsn(std::uint64_t(position) * kFramesPerSecond / 1000);
        break;
    }
    if (result < 0 || result > toc.leadout)
        return MCIERR_OUTOFRANGE;
    *lsn = result;
    return 0;
}

std::uint32_t LsnToPosition(const cdaudio::Toc& toc, std::uint32_t format, cdaudio::Lsn lsn) {
    switch (format) {
    case MCI_FORMAT_TMSF: {
        const cdaudio::Track* track = TrackAt(toc, lsn);
        if (!track)
            return 0;
        return FramesToTmsf(unsigned(track->number),
                            std::uint32_t(std::max(0, lsn - track->start)));
    }
    case MCI_FORMAT_MSF:
        return FramesToMsf(std::uint32_t(std::max(0, lsn + kMsfLeadIn)));
    default:
        return FramesToMilliseconds(lsn);
    }
}

std::uint32_t FramesToLength(std::uint32_t format, cdaudio::Lsn frames) {
    if (format == MCI_FORMAT_MILLISECONDS)
        return FramesToMilliseconds(frames);
    return FramesToMsf(std::uint32_t(std::max(0, frames)));
}

} // namespace mci
