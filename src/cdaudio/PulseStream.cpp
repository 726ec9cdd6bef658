#include "PulseStream.h"

#include <utility>

namespace cdaudio {

PulseStream::PulseStream(pa_context* context, const char* name, const pa_sample_spec& format)
    : stream_(context ? pa_stream_new(context, name, &format, nullptr) : nullptr) {}

PulseStream::~PulseStream() {
    reset();
}

PulseStream::PulseStream(PulseStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)) {}

PulseStream& PulseStream::operator=(PulseStream&& other) noexcept {
    if (this != &other) {
        reset();
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

pa_stream_state_t PulseStream::state() const {
    return stream_ ? pa_stream_get_state(stream_) : PA_STREAM_TERMINATED;
}

void PulseStream::reset() noexcept {
    if (!stream_)
        return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_READY ||
        pa_stream_get_state(stream_) == PA_STREAM_CREATING)
        pa_stream_disconnect(stream_);
    pa_stream_unref(std::exchange(stream_, nullptr));
}

} // namespace cdaudio
