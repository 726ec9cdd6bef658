#pragma once

#include "cdaudio/media/InputFile.h"

#include <string>

namespace cdaudio {

// A regular file that is a cue sheet by its name (.cue), or by its first word for a sheet named
// otherwise.
bool isCueSheet(const InputFile& file);
// The name of the sheet a .bin's cue sheet would have beside it (same name, .cue or .CUE) where
// something of that name is there, whatever it is; "" otherwise.
std::string cueSheetBeside(const std::string& path);

} // namespace cdaudio
