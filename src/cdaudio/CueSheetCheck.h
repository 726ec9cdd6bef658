#pragma once

#include <string>

namespace cdaudio {

// Looks over a cue sheet before libcdio parses it. libcdio 2.1 reads past its track table for
// tracks not numbered 1, 2, 3, ... and leaks on a FILE line of unknown type, so such sheets
// never reach it. Anything that is not a .cue file passes.
class CueSheetCheck {
public:
    // "" when libcdio may open `path`, else why not, in English.
    static std::string problem(const std::string& path);
};

} // namespace cdaudio
