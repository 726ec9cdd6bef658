#include "PulseContext.h"

#include <pulse/proplist.h>
#include <utility>

namespace cdaudio {

PulseContext::PulseContext(pa_mainloop_api* api, const char* appName) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, appName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "qmaru");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    context_ = pa_context_new_with_proplist(api, appName, props);
    pa_proplist_free(props);
}

PulseContext::~PulseContext() {
    reset();
}

PulseContext::PulseContext(PulseContext&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)) {}

PulseContext& PulseContext::operator=(PulseContext&& other) noexcept {
    if (this != &other) {
        reset();
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

pa_context_state_t PulseContext::state() const {
    return context_ ? pa_context_get_state(context_) : PA_CONTEXT_TERMINATED;
}

void PulseContext::reset() noexcept {
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(std::exchange(context_, nullptr));
}

} // namespace cdaudio
