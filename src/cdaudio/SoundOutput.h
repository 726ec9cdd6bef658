#pragma once

#include "PulseContext.h"
#include "PulseMainloop.h"
#include "PulseOperation.h"
#include "PulseStream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace cdaudio {

// One playback stream to the PulseAudio server (44100 Hz s16le stereo, a 1 s buffer that asks
// the sink for a 250 ms period) through the threaded mainloop. It connects on first use and
// again after the server went away. All members are for one thread (the player's audio thread) and
// take the mainloop lock themselves; `onEvent` runs on libpulse's thread whenever something
// happened that the owner may want to look at (more room in the stream, a state change, fresh
// timing, a finished operation).
class SoundOutput {
public:
    using Event = std::function<void()>;
    using Fill = std::function<std::size_t(std::byte* out, std::size_t max)>;
    struct Clock {
        std::int64_t usec; // stream time of the sample being heard
        bool running;      // the server is playing the stream (not corked, not underrun)
    };

    explicit SoundOutput(Event onEvent);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool connect(std::chrono::milliseconds timeout);
    bool openStream(std::chrono::milliseconds timeout); // a fresh stream: its clock starts at 0
    void closeStream() noexcept;
    void disconnect() noexcept;
    bool hasStream() const noexcept { return static_cast<bool>(stream_); }
    bool broken(); // the server or the stream is gone

    // Writes as much as the server has room for; returns the bytes written.
    std::size_t write(const Fill& fill);
    std::optional<Clock> clock();
    // Cork and flush, then fetch fresh timing so clock() tells where the sound stopped.
    bool pause(std::chrono::milliseconds timeout);
    void startDrain();
    bool drainStarted() const noexcept { return static_cast<bool>(drain_); }
    bool drained(); // the last written sample has been played

private:
    template <class Done> bool waitLocked(Done done, std::chrono::milliseconds timeout);
    void resetLocked() noexcept;

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onTimingUpdate(pa_stream* stream, void* self);
    static void onStreamRequest(pa_stream* stream, std::size_t bytes, void* self);
    static void onSuccess(pa_stream* stream, int success, void* self);
    void notify();

    Event onEvent_;
    PulseMainloop loop_;
    PulseContext context_;
    PulseStream stream_;
    PulseOperation drain_;
    bool serverPlaying_ = false; // as the stream's last timing said; under the mainloop lock
};

} // namespace cdaudio
