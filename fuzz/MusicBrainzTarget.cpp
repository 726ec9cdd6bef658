// libFuzzer target: arbitrary bytes as the MusicBrainz answer for a disc, turned into what MPRIS
// shows. Input: byte 0 gives the disc's track count (1 + byte % 40), the next that many bytes
// each track's length (10 + byte seconds), the rest is the answer. Whatever the answer, the
// result is one of the three kinds, and a found disc has one entry per track and short texts.
#include "metadata/cache/MusicBrainzAnswer.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_musicbrainz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int count = 1 + data[0] % 40;
    if (size < std::size_t(1 + count))
        return 0;
    std::vector<metadata::TocEntry> tracks;
    int offset = 150;
    for (int i = 0; i < count; ++i) {
        tracks.push_back({i + 1, offset, true});
        offset += (10 + data[1 + i]) * 75;
    }
    const auto toc = metadata::DiscToc::Of(tracks, offset);
    if (!toc)
        fail("a sound table refused");
    const QByteArray json(reinterpret_cast<const char*>(data + 1 + count),
                          qsizetype(size) - 1 - count);

    metadata::DiscInfo info;
    const auto kind =
        metadata::MusicBrainzAnswer::Parse(json, *toc, QStringLiteral("fuzzDisc-"), &info);
    using Kind = metadata::MusicBrainzAnswer::Kind;
    if (kind != Kind::Found) {
        if (kind != Kind::NotFound && kind != Kind::Malformed)
            fail("an unknown kind");
        if (!info.tracks.empty() || !info.album.isEmpty())
            fail("a result without a release");
        return 0;
    }
    if (info.tracks.size() != std::size_t(count))
        fail("not one entry per track");
    if (info.releaseId.isEmpty())
        fail("a release without an id");
    auto tooLong = [](const QString& text) {
        return text.size() > 500;
    };
    if (tooLong(info.album) || tooLong(info.albumArtist) || tooLong(info.releaseId))
        fail("an overlong disc text");
    for (const auto& track : info.tracks) {
        if (tooLong(track.title) || tooLong(track.artist))
            fail("an overlong track text");
    }
    return 0;
}
