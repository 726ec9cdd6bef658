#include "PlayerSnapshot.h"

#include "forms/Unit1.h"
#include "framework/TMediaPlayer.h"
#include "mci/Mci.h"
#include "mci/TimeFormat.h"
#include "metadata/DiscMetadata.h"

namespace {

std::int64_t FramesToUs(std::uint32_t frames) {
    return std::int64_t(frames) * 1'000'000 / mci::kFramesPerSecond;
}

QString Text(mci::DeviceId device, unsigned track, std::uint32_t which) {
    mci::Params params;
    params.track = track;
    if (mci::SendCommand(device, mci::Command::Info, mci::MCI_WAIT | mci::MCI_TRACK | which,
                         params) != 0)
        return {};
    return params.returnText;
}

} // namespace

PlayerSnapshot PlayerSnapshot::Take(TForm1& form) {
    using namespace mci;
    PlayerSnapshot s;
    s.repeat = form.RepeatOn();
    TMediaPlayer& player = *form.MediaPlayer1;
    const DeviceId device = player.DeviceID();
    if (device == 0)
        return s;
    Params volume;
    volume.item = MCI_DGV_STATUS_VOLUME;
    if (SendCommand(device, Command::Status, MCI_WAIT | MCI_STATUS_ITEM, volume) == 0)
        s.volume = double(volume.returnValue) / kVolumeFull;
    const TMPModes mode = player.Mode();
    if (mode == mpOpen || mode == mpNotReady)
        return s;
    const std::uint32_t p = player.Position();
    s.track = TmsfTrack(p);
    if (s.track == 0)
        return s;
    s.status = mode == mpPlaying ? Status::Playing : Status::Paused;
    s.lengthUs = FramesToUs(MsfToFrames(player.TrackLength(s.track)));
    s.positionUs = FramesToUs(TmsfToFrames(p));
    s.title = Text(device, s.track, MCI_INFO_TITLE);
    s.performer = Text(device, s.track, MCI_INFO_PERFORMER);
    if (s.performer.isEmpty())
        s.performer = Text(device, 0, MCI_INFO_PERFORMER);
    s.album = Text(device, 0, MCI_INFO_TITLE);
    s.albumArtist = Text(device, 0, MCI_INFO_PERFORMER);
    return s;
}

void PlayerSnapshot::Add(const metadata::DiscMetadata& lookup) {
    if (!HasDisc())
        return;
    const metadata::DiscMetadata::Texts found = lookup.For(track);
    artUrl = found.artUrl;
    if (!found.found || lookup.DiscHasTitles())
        return;
    title = found.title;
    performer = found.artist;
    album = found.album;
    albumArtist = found.albumArtist;
}

bool PlayerSnapshot::SameTrackAs(const PlayerSnapshot& other) const {
    return track == other.track && lengthUs == other.lengthUs && title == other.title &&
           performer == other.performer && album == other.album &&
           albumArtist == other.albumArtist && artUrl == other.artUrl;
}

QString PlayerSnapshot::StatusName() const {
    switch (status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString PlayerSnapshot::LoopName() const {
    return repeat ? QStringLiteral("Playlist") : QStringLiteral("None");
}
