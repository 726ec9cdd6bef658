#pragma once

#include <pulse/stream.h>

namespace cdaudio {

// Owns a playback pa_stream: drops its callbacks, disconnects and unrefs it on destruction.
// Move-only; create, use and destroy it with the mainloop locked.
class PulseStream {
public:
    PulseStream() = default;
    PulseStream(pa_context* context, const char* name, const pa_sample_spec& format);
    ~PulseStream();
    PulseStream(PulseStream&& other) noexcept;
    PulseStream& operator=(PulseStream&& other) noexcept;
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    explicit operator bool() const noexcept { return stream_ != nullptr; }
    pa_stream* get() const noexcept { return stream_; }
    pa_stream_state_t state() const;
    void reset() noexcept;

private:
    pa_stream* stream_ = nullptr;
};

} // namespace cdaudio
