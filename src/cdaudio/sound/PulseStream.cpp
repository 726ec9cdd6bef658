#include "cdaudio/sound/PulseStream.h"

namespace cdaudio {

void closePulseStream(pa_stream* stream) noexcept {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_READY ||
        pa_stream_get_state(stream) == PA_STREAM_CREATING)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

PulseStream::PulseStream(pa_context* context, const char* name, const pa_sample_spec& format)
    : UniqueHandle(context ? pa_stream_new(context, name, &format, nullptr) : nullptr) {}

pa_stream_state_t PulseStream::state() const {
    return *this ? pa_stream_get_state(get()) : PA_STREAM_TERMINATED;
}

} // namespace cdaudio
