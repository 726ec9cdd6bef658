#pragma once

#include "cdaudio/base/UniqueHandle.h"
#include "cdaudio/media/InputFile.h"

#include <FLAC/metadata.h>
#include <string>

namespace cdaudio {

// What a FLAC file says of itself that makes a disc of it: whether it is one, its tags and its
// CUESHEET block, read in one pass over its descriptor by libFLAC's decoder. Move-only.
class FlacMetadata {
public:
    using Block = UniqueHandle<FLAC__StreamMetadata*, FLAC__metadata_object_delete>; // one block

    static FlacMetadata read(const InputFile& file);

    // A native FLAC file: libFLAC found its STREAMINFO.
    bool isFlac() const noexcept { return flac_; }
    // The value of the first comment named `name` (case-insensitive), as its bytes; false
    // where the file has no such comment.
    bool comment(const char* name, std::string& value) const;
    // Its CUESHEET block, or nullptr where it has none.
    const FLAC__StreamMetadata_CueSheet* cueSheet() const;

private:
    bool flac_ = false;
    Block tags_;
    Block cueSheet_;
};

} // namespace cdaudio
