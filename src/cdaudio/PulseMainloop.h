#pragma once

#include <pulse/thread-mainloop.h>

namespace cdaudio {

// Owns a pa_threaded_mainloop and its thread. Move-only.
class PulseMainloop {
public:
    PulseMainloop();
    ~PulseMainloop();
    PulseMainloop(PulseMainloop&& other) noexcept;
    PulseMainloop& operator=(PulseMainloop&& other) noexcept;
    PulseMainloop(const PulseMainloop&) = delete;
    PulseMainloop& operator=(const PulseMainloop&) = delete;

    explicit operator bool() const noexcept { return loop_ != nullptr; }
    bool start(); // idempotent
    pa_threaded_mainloop* get() const noexcept { return loop_; }
    pa_mainloop_api* api() const;

    void lock() { pa_threaded_mainloop_lock(loop_); }
    void unlock() { pa_threaded_mainloop_unlock(loop_); }
    void wait() { pa_threaded_mainloop_wait(loop_); }        // with the lock held
    void signal() { pa_threaded_mainloop_signal(loop_, 0); } // from callbacks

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
    void reset() noexcept;
    pa_threaded_mainloop* loop_ = nullptr;
    bool running_ = false;
};

} // namespace cdaudio
