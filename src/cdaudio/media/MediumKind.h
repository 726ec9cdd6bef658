#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/media/InputFile.h"
#include "cdaudio/media/Medium.h"

#include <memory>

namespace cdaudio {

// One kind of medium: which names are its own, and how it opens them. Each kind lives in its
// room and says so in a constant of this type; openMedium asks them in one ordered list.
struct MediumKind {
    const char* name; // what it opens, for people and tests: "cue sheet", "drive", ...
    // Whether the file opened for a name is this kind's; never blocks and never reads a drive.
    bool (*owns)(const InputFile& file);
    // Opens what `file` names; nullptr, with a text naming the file and saying why, on failure.
    std::unique_ptr<Medium> (*open)(const InputFile& file, Text& error);
};

} // namespace cdaudio
