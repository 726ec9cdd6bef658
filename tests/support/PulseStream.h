#pragma once

#include <pulse/stream.h>

namespace testsupport {

// Owns a pa_stream; disconnects it when released.
class PulseStream {
public:
    PulseStream() = default;
    PulseStream(pa_context* context, const char* name, const pa_sample_spec& format);
    ~PulseStream() noexcept;
    PulseStream(PulseStream&& other) noexcept;
    PulseStream& operator=(PulseStream&& other) noexcept;
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    pa_stream* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

private:
    pa_stream* stream_ = nullptr;
};

} // namespace testsupport
