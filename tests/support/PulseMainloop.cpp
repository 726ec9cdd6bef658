#include "PulseMainloop.h"

#include <utility>

namespace testsupport {

PulseMainloop::PulseMainloop()
    : loop_(pa_threaded_mainloop_new()) {}

PulseMainloop::~PulseMainloop() noexcept {
    stop();
    if (loop_)
        pa_threaded_mainloop_free(loop_);
}

PulseMainloop::PulseMainloop(PulseMainloop&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr))
    , running_(std::exchange(other.running_, false)) {}

PulseMainloop& PulseMainloop::operator=(PulseMainloop&& other) noexcept {
    std::swap(loop_, other.loop_);
    std::swap(running_, other.running_);
    return *this;
}

pa_mainloop_api* PulseMainloop::api() const {
    return pa_threaded_mainloop_get_api(loop_);
}

bool PulseMainloop::start() {
    running_ = loop_ && pa_threaded_mainloop_start(loop_) == 0;
    return running_;
}

void PulseMainloop::stop() noexcept {
    if (running_)
        pa_threaded_mainloop_stop(loop_);
    running_ = false;
}

void PulseMainloop::lock() {
    pa_threaded_mainloop_lock(loop_);
}

void PulseMainloop::unlock() {
    pa_threaded_mainloop_unlock(loop_);
}

} // namespace testsupport
