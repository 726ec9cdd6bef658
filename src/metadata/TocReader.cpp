#include "TocReader.h"

#include "mci/Mci.h"
#include "mci/TimeFormat.h"

#include <vector>

namespace metadata {

namespace {

using namespace mci;

// Switches the device to MSF for its lifetime.
class InMsf {
public:
    explicit InMsf(DeviceId device)
        : device_(device) {
        Params params;
        params.item = MCI_STATUS_TIME_FORMAT;
        if (SendCommand(device_, Command::Status, MCI_WAIT | MCI_STATUS_ITEM, params) != 0)
            return;
        old_ = params.returnValue;
        params.timeFormat = MCI_FORMAT_MSF;
        ok_ = SendCommand(device_, Command::Set, MCI_WAIT | MCI_SET_TIME_FORMAT, params) == 0;
    }
    ~InMsf() {
        if (!ok_)
            return;
        Params params;
        params.timeFormat = old_;
        SendCommand(device_, Command::Set, MCI_WAIT | MCI_SET_TIME_FORMAT, params);
    }
    InMsf(const InMsf&) = delete;
    InMsf& operator=(const InMsf&) = delete;

    bool Ok() const { return ok_; }

private:
    DeviceId device_;
    std::uint32_t old_ = 0;
    bool ok_ = false;
};

std::optional<std::uint32_t> Status(DeviceId device, std::uint32_t item, int track = 0) {
    Params params;
    params.item = item;
    params.track = std::uint32_t(track);
    const std::uint32_t flags = MCI_WAIT | MCI_STATUS_ITEM | (track ? MCI_TRACK : 0);
    if (SendCommand(device, Command::Status, flags, params) != 0)
        return std::nullopt;
    return params.returnValue;
}

bool HasDisc(DeviceId device) {
    const auto present = Status(device, MCI_STATUS_MEDIA_PRESENT);
    return device != 0 && present && *present;
}

// The lowest track number the device knows; most discs start at 1.
int FirstTrack(DeviceId device) {
    for (int track = 1; track <= 99; ++track) {
        if (Status(device, MCI_STATUS_POSITION, track))
            return track;
    }
    return 0;
}

} // namespace

std::optional<TocReader::Fingerprint> TocReader::Peek(DeviceId device) {
    if (!HasDisc(device))
        return std::nullopt;
    const InMsf msf(device);
    const auto count = Status(device, MCI_STATUS_NUMBER_OF_TRACKS);
    const auto length = Status(device, MCI_STATUS_LENGTH);
    const auto first = Status(device, MCI_STATUS_POSITION, 1);
    if (!msf.Ok() || !count || !length)
        return std::nullopt;
    const auto last = Status(device, MCI_STATUS_POSITION, int(*count));
    return Fingerprint{*count, *length, first.value_or(0), last.value_or(0)};
}

std::optional<DiscToc> TocReader::Read(DeviceId device) {
    if (!HasDisc(device))
        return std::nullopt;
    const InMsf msf(device);
    const auto count = Status(device, MCI_STATUS_NUMBER_OF_TRACKS);
    const auto length = Status(device, MCI_STATUS_LENGTH);
    const int first = FirstTrack(device);
    if (!msf.Ok() || !count || !length || *count == 0 || first == 0)
        return std::nullopt;
    std::vector<TocEntry> tracks;
    for (int track = first; track < first + int(*count); ++track) {
        const auto position = Status(device, MCI_STATUS_POSITION, track);
        const auto type = Status(device, MCI_CDA_STATUS_TYPE_TRACK, track);
        if (!position || !type)
            return std::nullopt;
        tracks.push_back({track, int(MsfToFrames(*position)), *type == MCI_CDA_TRACK_AUDIO});
    }
    // The disc's length runs from the first track's start to the lead-out.
    const int leadout = tracks.front().offset + int(MsfToFrames(*length));
    return DiscToc::Of(tracks, leadout);
}

} // namespace metadata
