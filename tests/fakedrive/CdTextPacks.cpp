#include "CdTextPacks.h"

#include <array>

namespace fakedrive {
namespace {

constexpr std::uint8_t kTitle = 0x80;
constexpr std::uint8_t kPerformer = 0x81;
constexpr std::uint8_t kSizeInfo = 0x8F;
constexpr std::size_t kTextBytes = 12;

// CRC-16/CCITT over the pack's first 16 bytes, stored inverted.
std::uint16_t packCrc(const std::uint8_t* data) {
    std::uint16_t crc = 0;
    for (int i = 0; i < 16; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

class PackWriter {
public:
    explicit PackWriter(std::vector<std::uint8_t>& out)
        : out_(out) {}

    void pack(std::uint8_t type, std::uint8_t track, std::uint8_t position,
              const std::array<std::uint8_t, kTextBytes>& text) {
        std::array<std::uint8_t, 18> pack{type, track, sequence_++, position};
        for (std::size_t i = 0; i < kTextBytes; ++i)
            pack[4 + i] = text[i];
        const std::uint16_t crc = packCrc(pack.data());
        pack[16] = static_cast<std::uint8_t>(crc >> 8);
        pack[17] = static_cast<std::uint8_t>(crc);
        out_.insert(out_.end(), pack.begin(), pack.end());
        ++counts_[type & 0x0F];
    }

    // The strings of tracks first..last back to back, each NUL-terminated, cut into packs.
    void texts(std::uint8_t type, const std::map<int, std::string>& byTrack, int first, int last) {
        std::array<std::uint8_t, kTextBytes> text{};
        std::size_t used = 0;
        int packTrack = first;
        int position = 0; // characters of packTrack's text in earlier packs
        for (int track = first; track <= last; ++track) {
            const auto it = byTrack.find(track);
            std::string value = it == byTrack.end() ? std::string() : it->second;
            value.push_back('\0');
            int done = 0;
            for (const char c : value) {
                if (used == 0) {
                    packTrack = track;
                    position = done;
                }
                text[used++] = static_cast<std::uint8_t>(c);
                ++done;
                if (used == kTextBytes) {
                    pack(type, static_cast<std::uint8_t>(packTrack),
                         static_cast<std::uint8_t>(position > 15 ? 15 : position), text);
                    text = {};
                    used = 0;
                }
            }
        }
        if (used > 0)
            pack(type, static_cast<std::uint8_t>(packTrack),
                 static_cast<std::uint8_t>(position > 15 ? 15 : position), text);
    }

    std::uint8_t sequence() const { return sequence_; }
    int count(std::uint8_t type) const { return counts_[type & 0x0F]; }

private:
    std::vector<std::uint8_t>& out_;
    std::uint8_t sequence_ = 0;
    std::array<int, 16> counts_{};
};

// "Latin-1 from UTF-8": libcdio hands cue-sheet text out as UTF-8 of its Latin-1 bytes.
std::string toLatin1(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            bytes += static_cast<char>(((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
        } else {
            bytes += '?';
        }
    }
    return bytes;
}

std::map<int, std::string> latin1(const std::map<int, std::string>& texts) {
    std::map<int, std::string> out;
    for (const auto& [track, text] : texts)
        out[track] = toLatin1(text);
    return out;
}

} // namespace

std::vector<std::uint8_t> cdTextPacks(const std::map<int, std::string>& titles,
                                      const std::map<int, std::string>& performers, int firstTrack,
                                      int lastTrack) {
    std::vector<std::uint8_t> out;
    if (titles.empty() && performers.empty())
        return out;
    PackWriter writer(out);
    if (!titles.empty())
        writer.texts(kTitle, latin1(titles), 0, lastTrack);
    if (!performers.empty())
        writer.texts(kPerformer, latin1(performers), 0, lastTrack);

    // Three size information packs: character set, tracks, pack counts per type, the last
    // sequence number of each block and its language.
    std::array<std::uint8_t, 36> info{};
    info[0] = 0x00; // ISO-8859-1
    info[1] = static_cast<std::uint8_t>(firstTrack);
    info[2] = static_cast<std::uint8_t>(lastTrack);
    info[3] = 0x00;
    for (int type = 0; type < 15; ++type)
        info[4 + type] = static_cast<std::uint8_t>(writer.count(static_cast<std::uint8_t>(type)));
    info[4 + 15] = 3;
    info[20] = static_cast<std::uint8_t>(writer.sequence() + 2); // block 0 ends with these packs
    info[28] = 0x09;                                             // English
    for (std::uint8_t i = 0; i < 3; ++i) {
        std::array<std::uint8_t, kTextBytes> text{};
        for (std::size_t j = 0; j < kTextBytes; ++j)
            text[j] = info[i * kTextBytes + j];
        writer.pack(kSizeInfo, i, 0, text);
    }
    return out;
}

} // namespace fakedrive
