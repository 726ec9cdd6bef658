#include "cdaudio/sound/PulseMainloop.h"

namespace cdaudio {

void closePulseMainloop(pa_threaded_mainloop* loop) noexcept {
    pa_threaded_mainloop_stop(loop); // returns at once for a loop that never started
    pa_threaded_mainloop_free(loop);
}

PulseMainloop::PulseMainloop()
    : loop_(pa_threaded_mainloop_new()) {}

bool PulseMainloop::start() {
    if (!loop_)
        return false;
    if (!running_) {
        if (pa_threaded_mainloop_start(get()) < 0)
            return false;
        pa_threaded_mainloop_set_name(get(), "qmaru-pulse");
        running_ = true;
    }
    return true;
}

pa_mainloop_api* PulseMainloop::api() const {
    return pa_threaded_mainloop_get_api(get());
}

} // namespace cdaudio
