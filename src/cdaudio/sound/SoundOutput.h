#pragma once

#include "cdaudio/sound/PulseContext.h"
#include "cdaudio/sound/PulseMainloop.h"
#include "cdaudio/sound/PulseOperation.h"
#include "cdaudio/sound/PulseStream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

namespace cdaudio {

// One playback stream to the PulseAudio server (44100 Hz s16le stereo, a 1 s buffer that asks
// the sink for a 250 ms period) through the threaded mainloop. It connects on first use and
// again after the server went away. All members are for one thread (the player's audio thread) and
// take the mainloop lock themselves; `onEvent` runs on libpulse's thread whenever something
// happened that the owner may want to look at (more room in the stream, a state change, fresh
// timing, a finished operation).
//
// The stream's volume is its own in the server (the sink input's, what the desktop's mixer shows
// and sets for the player), as a linear factor of the amplitude: 1 plays the samples as they are,
// 0.5 halves them. While no stream exists it is the one the last stream had or the last
// setVolume() asked for, and the next stream starts with it. `onVolume` runs on libpulse's thread,
// with the mainloop lock held, when the server tells of another volume for the stream (the mixer
// moved, or the server chose one for a new stream).
class SoundOutput {
public:
    using Event = std::function<void()>;
    using VolumeChanged = std::function<void(double linear)>;
    using Fill = std::function<std::size_t(std::byte* out, std::size_t max)>;
    struct StreamTime {
        std::int64_t usec; // stream time of the sample being heard
        bool running;      // the server is playing the stream (not corked, not underrun)
    };

    explicit SoundOutput(Event onEvent, VolumeChanged onVolume = {});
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
    std::optional<StreamTime> streamTime();
    // Cork and flush, then fetch fresh timing so streamTime() tells where the sound stopped.
    bool pause(std::chrono::milliseconds timeout);
    void startDrain();
    bool drainStarted() const noexcept { return static_cast<bool>(drain_); }
    bool drained(); // the last written sample has been played
    // Sets the stream's volume in the server; without a stream, the next one's. Returns at once.
    void setVolume(double linear);

private:
    template <class Done> bool waitLocked(Done done, std::chrono::milliseconds timeout);
    void resetLocked() noexcept;

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onTimingUpdate(pa_stream* stream, void* self);
    static void onStreamRequest(pa_stream* stream, std::size_t bytes, void* self);
    static void onSuccess(pa_stream* stream, int success, void* self);
    static void onSubscription(pa_context* context, pa_subscription_event_type_t type,
                               std::uint32_t index, void* self);
    static void onSinkInput(pa_context* context, const pa_sink_input_info* info, int eol,
                            void* self);
    void notify();
    // With the mainloop lock held:
    void askVolume();
    void sendVolume();

    Event onEvent_;
    VolumeChanged onVolume_;
    PulseMainloop loop_;
    PulseContext context_;
    PulseStream stream_;
    PulseOperation drain_;
    bool serverPlaying_ = false; // as the stream's last timing said; under the mainloop lock
    // Under the mainloop lock too. The volume the next stream starts with: the last one set or
    // heard of; none before either, so that the server restores what the user chose last time.
    std::optional<pa_volume_t> volume_;
    // Set while there was no stream: the next one gets it whatever the server would restore.
    bool volumeForNext_ = false;
    // The server answers in order: an answer to a question asked before the last set is stale.
    std::uint64_t volumeAsked_ = 0;
    std::uint64_t volumeAnswered_ = 0;
    std::uint64_t askedBeforeSet_ = 0;
};

} // namespace cdaudio
