#include "CueDisc.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace cdaudio {

CueDisc::~CueDisc() {
    if (cd_)
        cd_delete(cd_);
}

CueDisc::CueDisc(CueDisc&& other) noexcept
    : cd_(std::exchange(other.cd_, nullptr)) {}

CueDisc& CueDisc::operator=(CueDisc&& other) noexcept {
    if (this != &other)
        CueDisc old(std::exchange(cd_, std::exchange(other.cd_, nullptr)));
    return *this;
}

CueDisc CueDisc::parse(const std::string& utf8) {
    static std::mutex parser;
    const std::lock_guard lock(parser);
    return CueDisc(cue_parse_string(utf8.c_str()));
}

const char* CueDisc::cdText(Pti pti, const Cdtext* cdtext) {
    using Get = const char* (*)(enum Pti, const Cdtext*);
    static const Get get = []() -> Get {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&cue_parse_string), &info) == 0 || !info.dli_fname)
            return nullptr;
        void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return nullptr;
        void* symbol = dlsym(library, "cdtext_get");
        dlclose(library); // still loaded: we link it
        Get found = nullptr;
        static_assert(sizeof found == sizeof symbol);
        std::memcpy(&found, &symbol, sizeof found);
        return found;
    }();
    return get && cdtext ? get(pti, cdtext) : nullptr;
}

} // namespace cdaudio
