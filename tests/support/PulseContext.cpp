#include "PulseContext.h"

#include <utility>

namespace testsupport {

PulseContext::PulseContext(pa_mainloop_api* api, const char* name)
    : context_(pa_context_new(api, name)) {}

PulseContext::~PulseContext() noexcept {
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
}

PulseContext::PulseContext(PulseContext&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)) {}

PulseContext& PulseContext::operator=(PulseContext&& other) noexcept {
    std::swap(context_, other.context_);
    return *this;
}

} // namespace testsupport
