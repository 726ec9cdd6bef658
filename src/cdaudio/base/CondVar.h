#pragma once

#include "cdaudio/base/Mutex.h"

#include <condition_variable>
#include <mutex>

namespace cdaudio {

// A condition variable waited on with a held Mutex. wait() may return without a notify: callers
// wait in a loop on the state the mutex guards.
class CondVar {
public:
    // Releases `mutex` while it sleeps and holds it again when it returns.
    void wait(Mutex& mutex) REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        condition_.wait(lock);
        lock.release(); // the caller still holds it
    }
    void notifyOne() noexcept { condition_.notify_one(); }
    void notifyAll() noexcept { condition_.notify_all(); }

private:
    std::condition_variable condition_;
};

} // namespace cdaudio
