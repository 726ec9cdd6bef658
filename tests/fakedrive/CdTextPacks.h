#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakedrive {

// Lays out titles and performers (by track, 0 for the disc) as one block of CD-Text packs in
// ISO-8859-1, with their size information packs and CRCs, as a disc's lead-in carries them.
std::vector<std::uint8_t> cdTextPacks(const std::map<int, std::string>& titles,
                                      const std::map<int, std::string>& performers, int firstTrack,
                                      int lastTrack);

} // namespace fakedrive
