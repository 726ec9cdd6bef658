#include "cdaudio/media/cdio/CdioToc.h"

namespace cdaudio {

std::optional<Toc> CdioToc::read(CdIo_t* cdio, Text* problem) {
    auto fail = [problem](const char* text) -> std::optional<Toc> {
        if (problem)
            *problem = Text(text);
        return std::nullopt;
    };
    if (!cdio)
        return fail(QT_TRANSLATE_NOOP("cdaudio", "no disc"));
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return fail(QT_TRANSLATE_NOOP("cdaudio", "the disc has no tracks"));
    const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadout == CDIO_INVALID_LSN || leadout <= 0)
        return fail(QT_TRANSLATE_NOOP("cdaudio", "the disc has no lead-out"));

    Toc toc{first, first + count - 1, {}, leadout};
    toc.tracks.reserve(count);
    for (int n = first; n < first + count; ++n) {
        const auto track = static_cast<track_t>(n);
        const lsn_t start = cdio_get_track_lsn(cdio, track);
        if (start == CDIO_INVALID_LSN || start < 0 || start >= leadout)
            return fail(QT_TRANSLATE_NOOP(
                "cdaudio", "a track lies beyond the end of the disc data (damaged image?)"));
        if (!toc.tracks.empty() && start <= toc.tracks.back().start)
            return fail(QT_TRANSLATE_NOOP("cdaudio", "the tracks are out of order"));
        Lsn pregap = 0;
        const lsn_t pregapStart = cdio_get_track_pregap_lsn(cdio, track);
        if (pregapStart != CDIO_INVALID_LSN && pregapStart >= 0 && pregapStart < start)
            pregap = start - pregapStart;
        const bool audio = cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO;
        Track entry{n, start, 0, audio, pregap};
        entry.preEmphasis =
            audio && cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE;
        toc.tracks.push_back(entry);
    }
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        const Lsn end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : leadout;
        toc.tracks[i].length = end - toc.tracks[i].start;
    }
    return toc;
}

} // namespace cdaudio
