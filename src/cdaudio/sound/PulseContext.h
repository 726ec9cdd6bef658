#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <pulse/context.h>

namespace cdaudio {

// Drops the context's callbacks, disconnects and unrefs it.
void closePulseContext(pa_context* context) noexcept;

// Owns a pa_context: disconnects and unrefs it on destruction. Move-only; create, use and
// destroy it with the mainloop locked.
class PulseContext : public UniqueHandle<pa_context*, closePulseContext> {
public:
    PulseContext() = default;
    PulseContext(pa_mainloop_api* api, const char* appName);

    pa_context_state_t state() const;
};

} // namespace cdaudio
