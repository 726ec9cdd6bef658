#pragma once

#include <string>

namespace cdaudio {

// libcdio's default log handler prints to stdout and calls exit(1) on an ERROR message.
// Ours keeps the last warning or error for error texts and prints only when QMARU_DEBUG is set.
class CdioLog {
public:
    static void install(); // idempotent; call before any other libcdio function
    static void clearLast();
    static std::string last(); // the last warning or error since clearLast(), or ""
};

} // namespace cdaudio
