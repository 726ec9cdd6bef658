#include "TocReader.h"

#include "mci/TimeFormat.h"

#include <vector>

namespace metadata {

std::optional<mci::CdAudioClient::Contents> TocReader::Peek(mci::DeviceId device) {
    return mci::CdAudioClient(device).TableOfContents();
}

std::optional<DiscToc> TocReader::Read(mci::DeviceId device) {
    const auto contents = Peek(device);
    if (!contents)
        return std::nullopt;
    // The disc id counts in absolute frames, from the two-second lead-in before sector 0.
    std::vector<TocEntry> tracks;
    for (const mci::CdAudioClient::Track& track : contents->tracks)
        tracks.push_back({track.number, int(track.start + mci::kMsfLeadIn), track.audio});
    return DiscToc::Of(tracks, int(contents->leadout + mci::kMsfLeadIn));
}

} // namespace metadata
