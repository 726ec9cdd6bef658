#pragma once

#include <string>

namespace cdaudio {

// A regular file that is a cue sheet by its name (.cue), or by its first word for a sheet named
// otherwise. Never reads a drive.
bool isCueSheet(const std::string& path);
// The sheet beside a .bin (same name, .cue), or "" where there is none.
std::string cueSheetBeside(const std::string& path);

} // namespace cdaudio
