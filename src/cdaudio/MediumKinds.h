#pragma once

#include "cdaudio/base/Text.h"
#include "cdaudio/media/InputFile.h"
#include "cdaudio/media/MediumKind.h"

#include <memory>
#include <string>

namespace cdaudio {

// The kind that takes `file`, or nullptr where none does: of the kinds in MediumKinds.cpp's one
// list, in its order, the first whose owns() takes it. A new kind is a room of its own under
// media/ with its MediumKind, and one row of that list.
const MediumKind* kindOf(const InputFile& file);

// Opens `path` (bytes, as open() takes them) with the kind that takes it; nullptr, with a text
// naming it and saying why, where it cannot be opened, no kind takes it or its kind fails.
std::unique_ptr<Medium> openNamed(const std::string& path, Text& error);

} // namespace cdaudio
