#pragma once

namespace metadata::protocol {

// What the player and its lookup helper say to each other. For one disc the player runs
//   qmaru-lookup --cache FOLDER --toc "first last leadout offset..."
// and the helper asks the web services, writes what they said into FOLDER and exits. On its
// standard output it says, a line each time:
//   "stored"    it wrote an entry or a cover: the cache is worth reading again;
//   "wait MS"   a request ended, and the next may start MS milliseconds from now at the soonest.
// Nothing else passes between them; whatever the helper does, the player only reads the cache.
inline constexpr const char* kHelperName = "qmaru-lookup";
inline constexpr const char* kCacheOption = "--cache";
inline constexpr const char* kTocOption = "--toc";
inline constexpr const char* kStored = "stored";
inline constexpr const char* kWait = "wait ";

// The web services want a second between the end of one request and the start of the next.
inline constexpr int kSpacingMs = 1000;
// The longest wait either side keeps to, whatever a service asks for.
inline constexpr int kMaxWaitMs = 60'000;

} // namespace metadata::protocol
