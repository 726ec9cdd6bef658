#include "cdaudio/media/image/ImageMedium.h"

#include "cdaudio/media/cdio/CdioCdText.h"
#include "cdaudio/media/cdio/CdioToc.h"

namespace cdaudio {

ImageMedium::ImageMedium(std::string path, CdioHandle cdio)
    : path_(std::move(path))
    , watch_(path_)
    , cdio_(std::move(cdio))
    , loaded_(FileIdentity::of(path_)) {}

std::optional<Toc> ImageMedium::readToc() {
    const auto now = FileIdentity::of(path_);
    if (!cdio_ || now != loaded_) {
        // Never reuse a handle across a change of the file: libcdio parsed the old one.
        cdio_.reset();
        loaded_ = now;
        if (now.exists)
            cdio_ = CdioHandle::open(path_);
    }
    auto toc = CdioToc::read(cdio_.get());
    leadout_ = toc ? toc->leadout : 0;
    return toc;
}

DiscText ImageMedium::readCdText() {
    return CdioCdText::read(cdio_.get());
}

bool ImageMedium::readAudio(Lsn lsn, int count, std::byte* out) {
    // libcdio answers a read past the lead-out with success and leaves the rest unwritten.
    if (!cdio_ || count <= 0 || lsn < 0 || lsn + count > leadout_)
        return false;
    return cdio_read_audio_sectors(cdio_.get(), out, lsn, static_cast<uint32_t>(count)) ==
           DRIVER_OP_SUCCESS;
}

Medium::Tray ImageMedium::tray() {
    const auto now = FileIdentity::of(path_);
    if (doorOpen_) {
        if (now == ejected_)
            return Tray::Open;
        doorOpen_ = false;
    }
    return now.exists ? Tray::ClosedWithDisc : Tray::ClosedEmpty;
}

bool ImageMedium::eject() {
    // cdio_eject_media() on an image driver frees its internals and a later cdio_destroy()
    // crashes, so the door is ours alone.
    doorOpen_ = true;
    ejected_ = FileIdentity::of(path_);
    return true;
}

bool ImageMedium::changed() {
    return FileIdentity::of(path_) != loaded_;
}

} // namespace cdaudio
