#include "FakeMedium.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace cdaudio::test {

Toc FakeMedium::makeToc(std::initializer_list<Lsn> lengths, std::initializer_list<int> dataTracks) {
    Toc toc{1, static_cast<int>(lengths.size()), {}, 0};
    Lsn start = 0;
    int number = 1;
    for (const Lsn length : lengths) {
        const bool data =
            std::find(dataTracks.begin(), dataTracks.end(), number) != dataTracks.end();
        toc.tracks.push_back(Track{number++, start, length, !data});
        start += length;
    }
    toc.leadout = start;
    return toc;
}

std::optional<Toc> FakeMedium::readToc() {
    const std::lock_guard lock(control_->mutex);
    ++control_->tocReads;
    control_->changed = false;
    if (control_->tray != Tray::ClosedWithDisc)
        return std::nullopt;
    return control_->toc;
}

bool FakeMedium::readAudio(Lsn lsn, int count, std::byte* out) {
    const std::lock_guard lock(control_->mutex);
    const Toc& toc = control_->toc;
    if (control_->tray != Tray::ClosedWithDisc)
        return false;
    if (control_->badFirst >= 0 && lsn <= control_->badLast &&
        lsn + count - 1 >= control_->badFirst) {
        ++control_->failedReads;
        std::memset(out, 0x55, static_cast<std::size_t>(count) * kSectorBytes); // garbage
        return false;
    }
    constexpr int kSamplesPerSector = kSectorBytes / 4;
    for (int s = 0; s < count; ++s) {
        const Lsn at = lsn + s;
        int track = 0;
        for (const Track& t : toc.tracks)
            if (at >= t.start && at < t.start + t.length)
                track = t.number;
        const double hz = 300.0 + 100.0 * track;
        std::byte* sector = out + static_cast<std::size_t>(s) * kSectorBytes;
        for (int i = 0; i < kSamplesPerSector; ++i) {
            const double t = (static_cast<double>(at) * kSamplesPerSector + i) / 44100.0;
            const auto v =
                static_cast<std::int16_t>(8000.0 * std::sin(2 * std::numbers::pi * hz * t));
            const std::int16_t frame[2] = {v, v};
            std::memcpy(sector + 4 * i, frame, sizeof frame);
        }
    }
    return true;
}

Medium::Tray FakeMedium::tray() {
    const std::lock_guard lock(control_->mutex);
    ++control_->trayProbes;
    return control_->tray;
}

bool FakeMedium::canEject() const {
    const std::lock_guard lock(control_->mutex);
    return control_->canEject;
}

bool FakeMedium::eject() {
    const std::lock_guard lock(control_->mutex);
    ++control_->ejects;
    if (!control_->ejectWorks)
        return false;
    control_->tray = Tray::Open;
    return true;
}

bool FakeMedium::changed() {
    const std::lock_guard lock(control_->mutex);
    return control_->changed;
}

int FakeMedium::changeFd() const {
    const std::lock_guard lock(control_->mutex);
    return control_->events ? control_->changes.fd() : -1;
}

bool FakeMedium::takeChange() {
    control_->changes.clear();
    return true;
}

} // namespace cdaudio::test
