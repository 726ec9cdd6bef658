#pragma once

#include <cdio/cdio.h>
#include <cstdint>
#include <string>
#include <vector>

namespace fakedrive {

// The disc in the simulated drive: a disc image read through libcdio's image drivers, with
// its table of contents and CD-Text laid out as a drive reports them.
class Disc {
public:
    struct Track {
        int number;
        std::int32_t start; // LBA of INDEX 01
        bool audio;
    };

    Disc() = default;
    ~Disc();
    Disc(Disc&& other) noexcept;
    Disc& operator=(Disc&& other) noexcept;
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;

    // Opens the image at `path`; an empty Disc when it cannot be read.
    static Disc load(const std::string& path);

    explicit operator bool() const noexcept { return cdio_ != nullptr; }
    const std::vector<Track>& tracks() const { return tracks_; }
    int firstTrack() const { return tracks_.empty() ? 1 : tracks_.front().number; }
    int lastTrack() const { return tracks_.empty() ? 0 : tracks_.back().number; }
    std::int32_t leadout() const { return leadout_; }
    const Track* trackAt(std::int32_t lba) const;
    // The raw CD-Text packs of READ TOC format 5 (without its header); empty if none.
    const std::vector<std::uint8_t>& cdTextPacks() const { return cdText_; }

    // Reads stereo samples [first, first + count) of the disc, zeros outside it.
    void readSamples(std::int64_t first, std::int64_t count, std::uint8_t* out);

private:
    CdIo_t* cdio_ = nullptr;
    std::vector<Track> tracks_;
    std::int32_t leadout_ = 0;
    std::vector<std::uint8_t> cdText_;
    std::vector<std::uint8_t> sector_;
};

} // namespace fakedrive
