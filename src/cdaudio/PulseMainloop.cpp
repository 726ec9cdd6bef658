#include "PulseMainloop.h"

#include <utility>

namespace cdaudio {

PulseMainloop::PulseMainloop()
    : loop_(pa_threaded_mainloop_new()) {}

PulseMainloop::~PulseMainloop() {
    reset();
}

PulseMainloop::PulseMainloop(PulseMainloop&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr))
    , running_(std::exchange(other.running_, false)) {}

PulseMainloop& PulseMainloop::operator=(PulseMainloop&& other) noexcept {
    if (this != &other) {
        reset();
        loop_ = std::exchange(other.loop_, nullptr);
        running_ = std::exchange(other.running_, false);
    }
    return *this;
}

bool PulseMainloop::start() {
    if (!loop_)
        return false;
    if (!running_) {
        if (pa_threaded_mainloop_start(loop_) < 0)
            return false;
        pa_threaded_mainloop_set_name(loop_, "qmaru-pulse");
        running_ = true;
    }
    return true;
}

pa_mainloop_api* PulseMainloop::api() const {
    return pa_threaded_mainloop_get_api(loop_);
}

void PulseMainloop::reset() noexcept {
    if (!loop_)
        return;
    if (running_)
        pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(std::exchange(loop_, nullptr));
    running_ = false;
}

} // namespace cdaudio
