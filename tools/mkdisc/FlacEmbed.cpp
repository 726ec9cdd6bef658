#include "FlacEmbed.h"

#include "Frames.h"

#include <FLAC/metadata.h>
#include <cstring>
#include <memory>

namespace mkdisc {
namespace {

struct ChainDelete {
    void operator()(FLAC__Metadata_Chain* chain) const { FLAC__metadata_chain_delete(chain); }
};
struct IteratorDelete {
    void operator()(FLAC__Metadata_Iterator* it) const { FLAC__metadata_iterator_delete(it); }
};

constexpr unsigned kLeadOut = 170;

bool addComment(FLAC__Metadata_Iterator* it, const std::string& text) {
    FLAC__StreamMetadata* tags = nullptr;
    do {
        if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
            tags = FLAC__metadata_iterator_get_block(it);
    } while (!tags && FLAC__metadata_iterator_next(it));
    if (!tags) {
        tags = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
        if (!tags || !FLAC__metadata_iterator_insert_block_after(it, tags)) {
            FLAC__metadata_object_delete(tags);
            return false;
        }
    }
    // The text as it is, not through the name=value helper, so a test can embed any sheet
    // (libFLAC still refuses one that is not UTF-8).
    const std::string entry = "CUESHEET=" + text;
    FLAC__StreamMetadata_VorbisComment_Entry comment{
        static_cast<FLAC__uint32>(entry.size()),
        reinterpret_cast<FLAC__byte*>(const_cast<char*>(entry.data()))};
    return FLAC__metadata_object_vorbiscomment_append_comment(tags, comment, true);
}

bool addBlock(FLAC__Metadata_Iterator* it, const std::vector<FlacCueTrack>& tracks,
              long totalFrames) {
    FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_CUESHEET);
    if (!block)
        return false;
    auto& cue = block->data.cue_sheet;
    cue.is_cd = true;
    cue.lead_in = 2 * kSampleRate;
    bool ok = true;
    for (unsigned t = 0; ok && t <= tracks.size(); ++t) {
        ok = FLAC__metadata_object_cuesheet_insert_blank_track(block, t);
        if (!ok)
            break;
        auto& track = cue.tracks[t];
        if (t == tracks.size()) { // the lead-out
            track.number = kLeadOut;
            track.offset = static_cast<FLAC__uint64>(totalFrames * kSamplesPerFrame);
            break;
        }
        const FlacCueTrack& from = tracks[t];
        track.number = static_cast<FLAC__byte>(from.number);
        track.type = 0;
        track.pre_emphasis = from.preEmphasis;
        const long first = from.index0 >= 0 ? from.index0 : from.index1;
        track.offset = static_cast<FLAC__uint64>(first * kSamplesPerFrame);
        const long points[2] = {from.index0, from.index1};
        unsigned i = 0;
        for (unsigned n = 0; ok && n < 2; ++n) {
            if (points[n] < 0)
                continue;
            ok = FLAC__metadata_object_cuesheet_track_insert_blank_index(block, t, i);
            if (!ok)
                break;
            cue.tracks[t].indices[i].number = static_cast<FLAC__byte>(n);
            cue.tracks[t].indices[i].offset =
                static_cast<FLAC__uint64>((points[n] - first) * kSamplesPerFrame);
            ++i;
        }
    }
    while (FLAC__metadata_iterator_next(it)) {
    }
    if (!ok || !FLAC__metadata_iterator_insert_block_after(it, block)) {
        FLAC__metadata_object_delete(block);
        return false;
    }
    return true;
}

} // namespace

bool embedInFlac(const std::string& path, const std::string* comment,
                 const std::vector<FlacCueTrack>* block, long totalFrames, std::string& error) {
    const std::unique_ptr<FLAC__Metadata_Chain, ChainDelete> chain(FLAC__metadata_chain_new());
    const std::unique_ptr<FLAC__Metadata_Iterator, IteratorDelete> it(
        FLAC__metadata_iterator_new());
    if (!chain || !it || !FLAC__metadata_chain_read(chain.get(), path.c_str())) {
        error = path + ": libFLAC cannot read it";
        return false;
    }
    FLAC__metadata_iterator_init(it.get(), chain.get());
    if (comment && !addComment(it.get(), *comment)) {
        error = path + ": cannot add the CUESHEET comment";
        return false;
    }
    FLAC__metadata_iterator_init(it.get(), chain.get());
    if (block && !addBlock(it.get(), *block, totalFrames)) {
        error = path + ": cannot add the CUESHEET block";
        return false;
    }
    if (!FLAC__metadata_chain_write(chain.get(), true, false)) {
        error = path + ": cannot write its metadata (" +
                FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain.get())] + ")";
        return false;
    }
    return true;
}

} // namespace mkdisc
