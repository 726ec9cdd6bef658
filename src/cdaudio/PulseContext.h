#pragma once

#include <pulse/context.h>

namespace cdaudio {

// Owns a pa_context: disconnects and unrefs it on destruction. Move-only; create, use and
// destroy it with the mainloop locked.
class PulseContext {
public:
    PulseContext() = default;
    PulseContext(pa_mainloop_api* api, const char* appName);
    ~PulseContext();
    PulseContext(PulseContext&& other) noexcept;
    PulseContext& operator=(PulseContext&& other) noexcept;
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    explicit operator bool() const noexcept { return context_ != nullptr; }
    pa_context* get() const noexcept { return context_; }
    pa_context_state_t state() const;
    void reset() noexcept;

private:
    pa_context* context_ = nullptr;
};

} // namespace cdaudio
