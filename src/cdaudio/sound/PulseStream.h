#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <pulse/stream.h>

namespace cdaudio {

// Drops the stream's callbacks, disconnects it if it is connected and unrefs it.
void closePulseStream(pa_stream* stream) noexcept;

// Owns a playback pa_stream: drops its callbacks, disconnects and unrefs it on destruction.
// Move-only; create, use and destroy it with the mainloop locked.
class PulseStream : public UniqueHandle<pa_stream*, closePulseStream> {
public:
    PulseStream() = default;
    PulseStream(pa_context* context, const char* name, const pa_sample_spec& format);

    pa_stream_state_t state() const;
};

} // namespace cdaudio
