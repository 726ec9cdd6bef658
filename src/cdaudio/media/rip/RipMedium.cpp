#include "cdaudio/media/rip/RipMedium.h"

namespace cdaudio {

RipMedium::RipMedium(std::string sheet, RipLayout layout)
    : sheet_(std::move(sheet))
    , layout_(std::move(layout))
    , watch_(std::in_place, files())
    , loaded_(identities()) {}

std::vector<std::string> RipMedium::files() const {
    return layout_ ? layout_->files() : std::vector<std::string>{sheet_};
}

std::vector<FileIdentity> RipMedium::identities() const {
    std::vector<FileIdentity> all;
    for (const auto& path : files())
        all.push_back(FileIdentity::of(path));
    return all;
}

std::optional<Toc> RipMedium::readToc() {
    // The sheet may be rewritten while we read it and its files: read again until it held
    // still, so what loaded_ says is what was read. A change after that has the watch's event.
    for (int attempt = 0; attempt < 3 && (!layout_ || identities() != loaded_); ++attempt) {
        const FileIdentity sheet = FileIdentity::of(sheet_);
        const auto before = files();
        Text problem;
        layout_ = RipLayout::read(sheet_, problem);
        if (files() != before)
            watch_->watch(files()); // the new sheet names other files; the same descriptor
        loaded_ = identities();
        loaded_.front() = sheet;
    }
    return layout_ ? std::optional<Toc>(layout_->toc()) : std::nullopt;
}

DiscText RipMedium::readCdText() {
    return layout_ ? layout_->text() : DiscText{};
}

bool RipMedium::readAudio(Lsn lsn, int count, std::byte* out) {
    if (count <= 0)
        return true;
    if (!layout_ || lsn < 0)
        return false;
    return layout_->read(lsn, count, out);
}

Medium::Tray RipMedium::tray() {
    const auto now = identities();
    if (doorOpen_) {
        if (now == ejected_)
            return Tray::Open;
        doorOpen_ = false;
    }
    return now.front().exists ? Tray::ClosedWithDisc : Tray::ClosedEmpty;
}

bool RipMedium::eject() {
    doorOpen_ = true;
    ejected_ = identities();
    return true;
}

bool RipMedium::changed() {
    return identities() != loaded_;
}

} // namespace cdaudio
