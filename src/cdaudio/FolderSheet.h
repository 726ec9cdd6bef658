#pragma once

#include <string>

namespace cdaudio {

// The one disc a folder holds: the path of its only cue sheet or cdrdao TOC file. Empty, with a
// clear English text naming the folder in `error`, when it holds none or several.
std::string sheetInFolder(const std::string& folder, std::string* error);

} // namespace cdaudio
