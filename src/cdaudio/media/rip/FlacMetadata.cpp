#include "cdaudio/media/rip/FlacMetadata.h"

#include <FLAC/stream_decoder.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace cdaudio {
namespace {

using Decoder = UniqueHandle<FLAC__StreamDecoder*, FLAC__stream_decoder_delete>;

struct Found {
    bool flac = false;
    FlacMetadata::Block tags;
    FlacMetadata::Block cueSheet;
};

FLAC__StreamDecoderWriteStatus noFrames(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                        const FLAC__int32* const[], void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT; // only the metadata is wanted
}

void keep(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
    auto& found = *static_cast<Found*>(data);
    switch (block->type) {
    case FLAC__METADATA_TYPE_STREAMINFO:
        found.flac = true;
        break;
    case FLAC__METADATA_TYPE_VORBIS_COMMENT:
        if (!found.tags)
            found.tags.reset(FLAC__metadata_object_clone(block));
        break;
    case FLAC__METADATA_TYPE_CUESHEET:
        if (!found.cueSheet)
            found.cueSheet.reset(FLAC__metadata_object_clone(block));
        break;
    default:
        break;
    }
}

void ignore(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

} // namespace

FlacMetadata FlacMetadata::read(const InputFile& file) {
    FlacMetadata metadata;
    if (!file.isOpen() || !file.isRegular())
        return metadata;
    const Decoder decoder(FLAC__stream_decoder_new());
    if (!decoder)
        return metadata;
    // The decoder closes the stream it reads: a copy of the descriptor of its own.
    const int copy = file.copyAtStart();
    std::FILE* stream = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
    if (!stream) {
        if (copy >= 0)
            ::close(copy);
        return metadata;
    }
    FLAC__stream_decoder_set_metadata_respond(decoder.get(), FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__stream_decoder_set_metadata_respond(decoder.get(), FLAC__METADATA_TYPE_CUESHEET);
    Found found;
    // From here the decoder owns the stream, even where its init fails.
    if (FLAC__stream_decoder_init_FILE(decoder.get(), stream, noFrames, keep, ignore, &found) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return metadata;
    FLAC__stream_decoder_process_until_end_of_metadata(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    metadata.flac_ = found.flac;
    metadata.tags_ = std::move(found.tags);
    metadata.cueSheet_ = std::move(found.cueSheet);
    return metadata;
}

bool FlacMetadata::comment(const char* name, std::string& value) const {
    FLAC__StreamMetadata* block = tags_.get();
    if (!block)
        return false;
    const int at = FLAC__metadata_object_vorbiscomment_find_entry_from(block, 0, name);
    if (at < 0)
        return false;
    const auto& entry = block->data.vorbis_comment.comments[at];
    const auto* bytes = reinterpret_cast<const char*>(entry.entry);
    const std::size_t nameLength = std::strlen(name) + 1; // and its '='
    value.assign(bytes + nameLength, entry.length - nameLength);
    return true;
}

const FLAC__StreamMetadata_CueSheet* FlacMetadata::cueSheet() const {
    return cueSheet_ ? &cueSheet_.get()->data.cue_sheet : nullptr;
}

} // namespace cdaudio
