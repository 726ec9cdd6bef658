#include "cdaudio/media/rip/FlacMetadata.h"

#include <cstring>

namespace cdaudio {

bool FlacMetadata::isFlac(const std::string& path) {
    FLAC__StreamMetadata info{};
    return FLAC__metadata_get_streaminfo(path.c_str(), &info);
}

FlacMetadata FlacMetadata::tags(const std::string& path) {
    FLAC__StreamMetadata* block = nullptr;
    return FLAC__metadata_get_tags(path.c_str(), &block) ? FlacMetadata(block) : FlacMetadata();
}

FlacMetadata FlacMetadata::cueSheet(const std::string& path) {
    FLAC__StreamMetadata* block = nullptr;
    return FLAC__metadata_get_cuesheet(path.c_str(), &block) ? FlacMetadata(block) : FlacMetadata();
}

bool FlacMetadata::comment(const char* name, std::string& value) const {
    if (!*this || get()->type != FLAC__METADATA_TYPE_VORBIS_COMMENT)
        return false;
    FLAC__StreamMetadata* block = get();
    const int at = FLAC__metadata_object_vorbiscomment_find_entry_from(block, 0, name);
    if (at < 0)
        return false;
    const auto& entry = block->data.vorbis_comment.comments[at];
    const auto* bytes = reinterpret_cast<const char*>(entry.entry);
    const std::size_t nameLength = std::strlen(name) + 1; // and its '='
    value.assign(bytes + nameLength, entry.length - nameLength);
    return true;
}

} // namespace cdaudio
