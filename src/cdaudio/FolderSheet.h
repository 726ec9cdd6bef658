#pragma once

#include "cdaudio/base/Text.h"

#include <string>

namespace cdaudio {

// The one disc a folder holds: the path of its only cue sheet or cdrdao TOC file, else of its
// only FLAC file (whose sheet is embedded). Empty, with a clear text naming the folder in
// `error`, when it holds no disc or several.
std::string sheetInFolder(const std::string& folder, Text* error);

} // namespace cdaudio
