#include "cdaudio/media/cdio/CdioCdText.h"

#include "cdaudio/base/Utf8.h"

#include <cdio/cdtext.h>

namespace cdaudio {
namespace {

// libcdio reads a cue sheet's TITLE and PERFORMER as Latin-1 and hands them out converted to
// UTF-8, so a sheet written in UTF-8 (Japanese titles, say) comes back encoded twice. Where
// undoing that one step gives valid UTF-8 with non-ASCII in it, that was the sheet's text.
std::string undoLatin1Step(const std::string& text) {
    std::string bytes;
    bool wide = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto code = nextCodePoint(text, i);
        if (!code || *code > 0xFF)
            return text;
        wide = wide || *code >= 0x80;
        bytes += static_cast<char>(*code);
    }
    return wide && isUtf8(bytes) ? bytes : text;
}

std::string field(cdtext_t* text, cdtext_field_t which, track_t track) {
    const char* value = cdtext_get_const(text, which, track);
    return value ? undoLatin1Step(value) : std::string();
}

} // namespace

DiscText CdioCdText::read(CdIo_t* cdio) {
    DiscText result;
    if (!cdio)
        return result;
    cdtext_t* text = cdio_get_cdtext(cdio); // owned by the handle
    if (!text)
        return result;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return result;
    for (int n = 0; n < first + count; ++n) {
        if (n != 0 && n < first)
            continue;
        const auto track = static_cast<track_t>(n);
        TrackText entry{field(text, CDTEXT_FIELD_TITLE, track),
                        field(text, CDTEXT_FIELD_PERFORMER, track)};
        if (!entry.title.empty() || !entry.performer.empty())
            result.emplace(n, std::move(entry));
    }
    return result;
}

} // namespace cdaudio
