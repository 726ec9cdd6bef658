#pragma once

#include <pulse/thread-mainloop.h>

namespace testsupport {

// Owns a pa_threaded_mainloop; lock()/unlock() make it usable with std::lock_guard.
class PulseMainloop {
public:
    PulseMainloop();
    ~PulseMainloop() noexcept;
    PulseMainloop(PulseMainloop&& other) noexcept;
    PulseMainloop& operator=(PulseMainloop&& other) noexcept;
    PulseMainloop(const PulseMainloop&) = delete;
    PulseMainloop& operator=(const PulseMainloop&) = delete;

    explicit operator bool() const { return loop_ != nullptr; }
    pa_mainloop_api* api() const;
    bool start();
    // Joins the loop's thread; afterwards no callback runs any more.
    void stop() noexcept;
    void lock();
    void unlock();

private:
    pa_threaded_mainloop* loop_ = nullptr;
    bool running_ = false;
};

} // namespace testsupport
