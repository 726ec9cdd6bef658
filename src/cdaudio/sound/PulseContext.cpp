#include "cdaudio/sound/PulseContext.h"

#include <pulse/proplist.h>
#include <pulse/subscribe.h>

namespace cdaudio {
namespace {

pa_context* newContext(pa_mainloop_api* api, const char* appName) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, appName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "qmaru");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    pa_context* context = pa_context_new_with_proplist(api, appName, props);
    pa_proplist_free(props);
    return context;
}

} // namespace

void closePulseContext(pa_context* context) noexcept {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

PulseContext::PulseContext(pa_mainloop_api* api, const char* appName)
    : UniqueHandle(newContext(api, appName)) {}

pa_context_state_t PulseContext::state() const {
    return *this ? pa_context_get_state(get()) : PA_CONTEXT_TERMINATED;
}

} // namespace cdaudio
