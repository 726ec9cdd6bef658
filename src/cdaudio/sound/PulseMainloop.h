#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <pulse/thread-mainloop.h>

namespace cdaudio {

// Stops the loop's thread if it runs, then frees the loop.
void closePulseMainloop(pa_threaded_mainloop* loop) noexcept;

// Owns a pa_threaded_mainloop and its thread. Move-only.
class PulseMainloop {
public:
    PulseMainloop();

    explicit operator bool() const noexcept { return static_cast<bool>(loop_); }
    bool start(); // idempotent
    pa_threaded_mainloop* get() const noexcept { return loop_.get(); }
    pa_mainloop_api* api() const;

    void lock() { pa_threaded_mainloop_lock(get()); }
    void unlock() { pa_threaded_mainloop_unlock(get()); }
    void wait() { pa_threaded_mainloop_wait(get()); }        // with the lock held
    void signal() { pa_threaded_mainloop_signal(get(), 0); } // from callbacks

    class Lock {
    public:
        explicit Lock(PulseMainloop& loop)
            : loop_(loop) {
            loop_.lock();
        }
        ~Lock() { loop_.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        PulseMainloop& loop_;
    };

private:
    UniqueHandle<pa_threaded_mainloop*, closePulseMainloop> loop_;
    bool running_ = false;
};

} // namespace cdaudio
