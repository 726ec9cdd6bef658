#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <FLAC/metadata.h>
#include <string>

namespace cdaudio {

// Owns one metadata block of a FLAC file, read with libFLAC's simple metadata interface.
// Move-only; empty where the file is no FLAC or has no such block.
class FlacMetadata : public UniqueHandle<FLAC__StreamMetadata*, FLAC__metadata_object_delete> {
public:
    using UniqueHandle::UniqueHandle;

    // True when `path` is a native FLAC file (libFLAC finds its STREAMINFO).
    static bool isFlac(const std::string& path);
    static FlacMetadata tags(const std::string& path);     // the VORBIS_COMMENT block
    static FlacMetadata cueSheet(const std::string& path); // the CUESHEET block

    // The value of the first comment named `name` (case-insensitive), as its bytes; false
    // where this holds tags without one.
    bool comment(const char* name, std::string& value) const;
};

} // namespace cdaudio
