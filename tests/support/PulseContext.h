#pragma once

#include <pulse/context.h>

namespace testsupport {

// Owns a pa_context; disconnects it when released.
class PulseContext {
public:
    PulseContext() = default;
    PulseContext(pa_mainloop_api* api, const char* name);
    ~PulseContext() noexcept;
    PulseContext(PulseContext&& other) noexcept;
    PulseContext& operator=(PulseContext&& other) noexcept;
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    pa_context* get() const { return context_; }
    explicit operator bool() const { return context_ != nullptr; }

private:
    pa_context* context_ = nullptr;
};

} // namespace testsupport
