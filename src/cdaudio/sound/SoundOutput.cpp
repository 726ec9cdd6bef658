#include "cdaudio/sound/SoundOutput.h"

#include "cdaudio/base/Types.h"

#include <algorithm>
#include <pulse/mainloop-api.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>
#include <utility>

namespace cdaudio {
namespace {

constexpr pa_sample_spec kSpec{PA_SAMPLE_S16LE, kSampleRate, 2};
// Jumps and stops flush or cork, so a long buffer costs no latency there and lets both us and
// the server sleep. With PA_STREAM_ADJUST_LATENCY the server asks the sink for
// (tlength - 2 minreq) / 2: 250 ms here, and the sink takes the shortest any client asks for,
// so we never shorten a period another client chose.
constexpr pa_usec_t kTargetLatencyUsec = 1000 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kMinRequestUsec = 250 * PA_USEC_PER_MSEC;

struct Timer {
    pa_threaded_mainloop* loop;
    bool expired = false;
};

void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* timer = static_cast<Timer*>(userdata);
    timer->expired = true;
    pa_threaded_mainloop_signal(timer->loop, 0);
}

} // namespace

SoundOutput::SoundOutput(Event onEvent, VolumeChanged onVolume)
    : onEvent_(std::move(onEvent))
    , onVolume_(std::move(onVolume)) {}

SoundOutput::~SoundOutput() {
    if (loop_) {
        const PulseMainloop::Lock lock(loop_);
        resetLocked();
    }
}

void SoundOutput::notify() {
    loop_.signal();
    if (onEvent_)
        onEvent_();
}

void SoundOutput::onContextState(pa_context*, void* self) {
    static_cast<SoundOutput*>(self)->notify();
}
void SoundOutput::onStreamState(pa_stream*, void* self) {
    static_cast<SoundOutput*>(self)->notify();
}
void SoundOutput::onTimingUpdate(pa_stream* stream, void* self) {
    auto* output = static_cast<SoundOutput*>(self);
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const bool playing = info && info->playing;
    // Only the server starting or stopping the stream changes what the clock stands on.
    if (playing != std::exchange(output->serverPlaying_, playing))
        output->notify();
}
void SoundOutput::onStreamRequest(pa_stream*, std::size_t, void* self) {
    static_cast<SoundOutput*>(self)->notify();
}
void SoundOutput::onSuccess(pa_stream*, int, void* self) {
    static_cast<SoundOutput*>(self)->notify();
}

void SoundOutput::onSubscription(pa_context*, pa_subscription_event_type_t type,
                                 std::uint32_t index, void* self) {
    auto* output = static_cast<SoundOutput*>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    if (output->stream_ && output->stream_.state() == PA_STREAM_READY &&
        index == pa_stream_get_index(output->stream_.get()))
        output->askVolume();
}

void SoundOutput::onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
    auto* output = static_cast<SoundOutput*>(self);
    if (eol != 0) { // the end of one answer, with or without the stream in it
        ++output->volumeAnswered_;
        return;
    }
    if (!info || output->volumeAnswered_ < output->askedBeforeSet_)
        return;
    const pa_volume_t volume = pa_cvolume_max(&info->volume);
    if (output->volume_ == volume)
        return;
    output->volume_ = volume;
    if (output->onVolume_)
        output->onVolume_(pa_sw_volume_to_linear(volume));
}

void SoundOutput::askVolume() {
    const PulseOperation ask(pa_context_get_sink_input_info(
        context_.get(), pa_stream_get_index(stream_.get()), onSinkInput, this));
    if (ask)
        ++volumeAsked_;
}

template <class Done> bool SoundOutput::waitLocked(Done done, std::chrono::milliseconds timeout) {
    if (done())
        return true;
    // pa_threaded_mainloop_wait() has no timeout of its own: a one-shot timer bounds it.
    Timer timer{loop_.get()};
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(timeout.count()) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = loop_.api();
    pa_time_event* event = api->time_new(api, &when, onTimer, &timer);
    while (!done() && !timer.expired)
        loop_.wait();
    api->time_free(event);
    return done();
}

void SoundOutput::resetLocked() noexcept {
    drain_.reset();
    stream_.reset();
    context_.reset();
    volumeAsked_ = volumeAnswered_ = askedBeforeSet_ = 0; // no answer comes any more
}

bool SoundOutput::connect(std::chrono::milliseconds timeout) {
    if (!loop_ || !loop_.start())
        return false;
    const PulseMainloop::Lock lock(loop_);
    if (context_ && context_.state() == PA_CONTEXT_READY)
        return true;
    resetLocked();
    context_ = PulseContext(loop_.api(), "Ｑ丸");
    if (!context_)
        return false;
    pa_context_set_state_callback(context_.get(), onContextState, this);
    // No autospawn: a player must not start a sound server of its own.
    if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        resetLocked();
        return false;
    }
    const bool ready = waitLocked(
        [this] {
            const auto state = context_.state();
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    if (!ready || context_.state() != PA_CONTEXT_READY) {
        resetLocked();
        return false;
    }
    return true;
}

bool SoundOutput::openStream(std::chrono::milliseconds timeout) {
    const PulseMainloop::Lock lock(loop_);
    drain_.reset();
    stream_.reset();
    if (!context_ || context_.state() != PA_CONTEXT_READY)
        return false;
    stream_ = PulseStream(context_.get(), "CD audio", kSpec);
    if (!stream_)
        return false;
    pa_stream_set_state_callback(stream_.get(), onStreamState, this);
    pa_stream_set_write_callback(stream_.get(), onStreamRequest, this);
    // Fresh timing follows the server's start of play: the clock starts there, not a refill later.
    pa_stream_set_latency_update_callback(stream_.get(), onTimingUpdate, this);
    serverPlaying_ = false;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyUsec, &kSpec));
    // Start on the first refill's worth, not on a full second: a slow drive's first block
    // is heard at once after a jump.
    attr.prebuf = static_cast<uint32_t>(pa_usec_to_bytes(kMinRequestUsec, &kSpec));
    // The server asks for more in quarters of the target: four wakeups a second.
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kMinRequestUsec, &kSpec));
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    pa_cvolume volume{};
    if (volume_)
        pa_cvolume_set(&volume, kSpec.channels, *volume_);
    if (pa_stream_connect_playback(stream_.get(), nullptr, &attr, flags,
                                   volume_ ? &volume : nullptr, nullptr) < 0) {
        stream_.reset();
        return false;
    }
    const bool ready = waitLocked(
        [this] {
            const auto state = stream_.state();
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        timeout);
    if (!ready || stream_.state() != PA_STREAM_READY) {
        stream_.reset();
        return false;
    }
    // The mixer's changes to the stream from now on, and the volume the server gave it.
    pa_context_set_subscribe_callback(context_.get(), onSubscription, this);
    const PulseOperation subscribe(
        pa_context_subscribe(context_.get(), PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    // PipeWire's session manager restores a volume of its own over the one given at connect.
    if (std::exchange(volumeForNext_, false))
        sendVolume();
    askVolume();
    return true;
}

void SoundOutput::closeStream() noexcept {
    if (!loop_)
        return;
    const PulseMainloop::Lock lock(loop_);
    drain_.reset();
    stream_.reset();
    // Other programs' streams are none of ours: no wakeups for them while we play nothing.
    if (context_ && context_.state() == PA_CONTEXT_READY) {
        const PulseOperation unsubscribe(
            pa_context_subscribe(context_.get(), PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr));
    }
}

void SoundOutput::disconnect() noexcept {
    if (!loop_)
        return;
    const PulseMainloop::Lock lock(loop_);
    resetLocked();
}

bool SoundOutput::broken() {
    const PulseMainloop::Lock lock(loop_);
    if (!context_ || context_.state() != PA_CONTEXT_READY)
        return true;
    return stream_ && stream_.state() != PA_STREAM_READY;
}

std::size_t SoundOutput::write(const Fill& fill) {
    const PulseMainloop::Lock lock(loop_);
    if (!stream_ || stream_.state() != PA_STREAM_READY || drain_)
        return 0;
    std::size_t total = 0;
    for (;;) {
        std::size_t room = pa_stream_writable_size(stream_.get());
        if (room == 0 || room == static_cast<std::size_t>(-1))
            break;
        void* data = nullptr;
        if (pa_stream_begin_write(stream_.get(), &data, &room) < 0 || !data)
            break;
        const std::size_t filled = fill(static_cast<std::byte*>(data), room);
        if (filled == 0) {
            pa_stream_cancel_write(stream_.get());
            break;
        }
        if (pa_stream_write(stream_.get(), data, filled, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        total += filled;
        if (filled < room)
            break;
    }
    return total;
}

std::optional<SoundOutput::StreamTime> SoundOutput::streamTime() {
    const PulseMainloop::Lock lock(loop_);
    if (!stream_ || stream_.state() != PA_STREAM_READY)
        return std::nullopt;
    const pa_timing_info* info = pa_stream_get_timing_info(stream_.get());
    if (!info)
        return std::nullopt;
    const bool corked = pa_stream_is_corked(stream_.get()) != 0;
    if (info->playing && !corked) {
        pa_usec_t usec = 0;
        if (pa_stream_get_time(stream_.get(), &usec) < 0)
            return std::nullopt;
        return StreamTime{static_cast<std::int64_t>(usec), true};
    }
    // Not played (waiting for its first audio, run dry, corked): libpulse's interpolated time
    // runs on with the wall clock here, and once asked it holds every later answer up to that
    // figure. What the sink has played is the server's read index less what the sink holds.
    const auto read = static_cast<std::int64_t>(pa_bytes_to_usec(
        static_cast<std::uint64_t>(std::max<std::int64_t>(info->read_index, 0)), &kSpec));
    const std::int64_t held = corked ? 0 : static_cast<std::int64_t>(info->sink_usec);
    return StreamTime{std::max<std::int64_t>(read - held, 0), false};
}

bool SoundOutput::pause(std::chrono::milliseconds timeout) {
    const PulseMainloop::Lock lock(loop_);
    if (!stream_ || stream_.state() != PA_STREAM_READY)
        return false;
    drain_.reset();
    PulseOperation cork(pa_stream_cork(stream_.get(), 1, onSuccess, this));
    PulseOperation flush(pa_stream_flush(stream_.get(), onSuccess, this));
    if (!waitLocked([&] { return !cork.running() && !flush.running(); }, timeout))
        return false;
    PulseOperation timing(pa_stream_update_timing_info(stream_.get(), onSuccess, this));
    return waitLocked([&] { return !timing.running(); }, timeout) && timing.done();
}

void SoundOutput::startDrain() {
    const PulseMainloop::Lock lock(loop_);
    if (stream_ && stream_.state() == PA_STREAM_READY && !drain_)
        drain_ = PulseOperation(pa_stream_drain(stream_.get(), onSuccess, this));
}

bool SoundOutput::drained() {
    const PulseMainloop::Lock lock(loop_);
    return drain_.done();
}

void SoundOutput::setVolume(double linear) {
    if (!loop_)
        return;
    const PulseMainloop::Lock lock(loop_);
    volume_ = pa_sw_volume_from_linear(linear);
    volumeForNext_ = !stream_ || stream_.state() != PA_STREAM_READY;
    if (!volumeForNext_)
        sendVolume();
}

void SoundOutput::sendVolume() {
    pa_cvolume volume{};
    pa_cvolume_set(&volume, kSpec.channels, *volume_);
    const PulseOperation set(pa_context_set_sink_input_volume(
        context_.get(), pa_stream_get_index(stream_.get()), &volume, nullptr, nullptr));
    askedBeforeSet_ = volumeAsked_;
}

} // namespace cdaudio
