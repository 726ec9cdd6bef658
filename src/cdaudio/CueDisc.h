#pragma once

#include <libcue.h>
#include <string>

namespace cdaudio {

// Owns a libcue Cd. Move-only.
class CueDisc {
public:
    CueDisc() = default;
    ~CueDisc();
    CueDisc(CueDisc&& other) noexcept;
    CueDisc& operator=(CueDisc&& other) noexcept;
    CueDisc(const CueDisc&) = delete;
    CueDisc& operator=(const CueDisc&) = delete;

    // Parses a sheet in UTF-8; empty when libcue finds no disc in it. libcue's parser is not
    // reentrant, so parses are serialised.
    static CueDisc parse(const std::string& utf8);

    // libcue's cdtext_get(). libcdio exports a function of the same name, which wins at link
    // time, so libcue's is looked up in libcue itself.
    static const char* cdText(Pti pti, const Cdtext* cdtext);

    Cd* get() const noexcept { return cd_; }
    explicit operator bool() const noexcept { return cd_ != nullptr; }

private:
    explicit CueDisc(Cd* cd) noexcept
        : cd_(cd) {}
    Cd* cd_ = nullptr;
};

} // namespace cdaudio
