#include "cdaudio/media/cdio/CdioLog.h"

#include <cdio/logging.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace cdaudio {
namespace {

std::mutex logMutex;
std::string lastMessage;
bool debugOutput = false;

void handle(cdio_log_level_t level, const char message[]) {
    const std::lock_guard lock(logMutex);
    if (level >= CDIO_LOG_WARN && message)
        lastMessage = message;
    if (debugOutput)
        std::fprintf(stderr, "libcdio[%d]: %s\n", static_cast<int>(level), message ? message : "");
}

} // namespace

void CdioLog::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* debug = std::getenv("QMARU_DEBUG");
        debugOutput = debug && *debug && std::string(debug) != "0";
        cdio_log_set_handler(handle);
        // libcdio prints below this level only through our handler anyway; keep it chatty
        // when debugging.
        cdio_loglevel_default = debugOutput ? CDIO_LOG_DEBUG : CDIO_LOG_WARN;
    });
}

void CdioLog::clearLast() {
    const std::lock_guard lock(logMutex);
    lastMessage.clear();
}

std::string CdioLog::last() {
    const std::lock_guard lock(logMutex);
    std::string text = lastMessage;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (auto& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace cdaudio
