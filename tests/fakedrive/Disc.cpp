#include "Disc.h"

#include "CdTextPacks.h"

#include <algorithm>
#include <cdio/cdtext.h>
#include <cstring>
#include <utility>

namespace fakedrive {
namespace {

constexpr std::int64_t kSamplesPerSector = 588;
constexpr std::size_t kSectorBytes = 2352;

} // namespace

Disc::~Disc() {
    if (cdio_)
        cdio_destroy(cdio_);
}

Disc::Disc(Disc&& other) noexcept
    : cdio_(std::exchange(other.cdio_, nullptr))
    , tracks_(std::move(other.tracks_))
    , leadout_(other.leadout_)
    , cdText_(std::move(other.cdText_)) {}

Disc& Disc::operator=(Disc&& other) noexcept {
    if (this != &other) {
        if (cdio_)
            cdio_destroy(cdio_);
        cdio_ = std::exchange(other.cdio_, nullptr);
        tracks_ = std::move(other.tracks_);
        leadout_ = other.leadout_;
        cdText_ = std::move(other.cdText_);
    }
    return *this;
}

Disc Disc::load(const std::string& path) {
    Disc disc;
    if (path.empty())
        return disc;
    disc.cdio_ = cdio_open(path.c_str(), DRIVER_UNKNOWN);
    if (!disc.cdio_)
        return disc;
    const track_t first = cdio_get_first_track_num(disc.cdio_);
    const track_t count = cdio_get_num_tracks(disc.cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return Disc();
    for (int n = first; n < first + count; ++n) {
        const auto track = static_cast<track_t>(n);
        disc.tracks_.push_back(
            Track{n, cdio_get_track_lsn(disc.cdio_, track),
                  cdio_get_track_format(disc.cdio_, track) == TRACK_FORMAT_AUDIO});
    }
    disc.leadout_ = cdio_get_track_lsn(disc.cdio_, CDIO_CDROM_LEADOUT_TRACK);

    if (cdtext_t* text = cdio_get_cdtext(disc.cdio_)) {
        std::map<int, std::string> titles, performers;
        for (int n = 0; n < first + count; ++n) {
            const auto track = static_cast<track_t>(n);
            if (const char* title = cdtext_get_const(text, CDTEXT_FIELD_TITLE, track))
                titles[n] = title;
            if (const char* performer = cdtext_get_const(text, CDTEXT_FIELD_PERFORMER, track))
                performers[n] = performer;
        }
        disc.cdText_ = fakedrive::cdTextPacks(titles, performers, first, first + count - 1);
    }
    return disc;
}

const Disc::Track* Disc::trackAt(std::int32_t lba) const {
    const Track* found = nullptr;
    for (const Track& track : tracks_)
        if (track.start <= lba)
            found = &track;
    return found;
}

void Disc::readSamples(std::int64_t first, std::int64_t count, std::uint8_t* out) {
    std::memset(out, 0, static_cast<std::size_t>(count) * 4);
    sector_.resize(kSectorBytes);
    const std::int64_t end = first + count;
    const std::int64_t discEnd = std::int64_t{leadout_} * kSamplesPerSector;
    for (std::int64_t at = std::max<std::int64_t>(first, 0); at < std::min(end, discEnd);) {
        const auto lsn = static_cast<lsn_t>(at / kSamplesPerSector);
        const std::int64_t inSector = at % kSamplesPerSector;
        const std::int64_t take =
            std::min(kSamplesPerSector - inSector, std::min(end, discEnd) - at);
        if (cdio_read_audio_sectors(cdio_, sector_.data(), lsn, 1) == DRIVER_OP_SUCCESS)
            std::memcpy(out + (at - first) * 4, sector_.data() + inSector * 4,
                        static_cast<std::size_t>(take) * 4);
        at += take;
    }
}

} // namespace fakedrive
