#include "PulseStream.h"

#include <utility>

namespace testsupport {

PulseStream::PulseStream(pa_context* context, const char* name, const pa_sample_spec& format)
    : stream_(pa_stream_new(context, name, &format, nullptr)) {}

PulseStream::~PulseStream() noexcept {
    if (stream_) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) == PA_STREAM_READY)
            pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
}

PulseStream::PulseStream(PulseStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)) {}

PulseStream& PulseStream::operator=(PulseStream&& other) noexcept {
    std::swap(stream_, other.stream_);
    return *this;
}

} // namespace testsupport
