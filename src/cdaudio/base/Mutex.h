#pragma once

#include "cdaudio/base/ThreadAnnotations.h"

#include <mutex>

namespace cdaudio {

class CondVar;

// A std::mutex the thread-safety analysis knows as a lock: members marked GUARDED_BY it and
// functions marked REQUIRES it are checked against where it is held.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

    // Holds the mutex for its scope.
    class SCOPED_CAPABILITY Lock {
    public:
        explicit Lock(Mutex& mutex) ACQUIRE(mutex)
            : mutex_(mutex) {
            mutex_.lock();
        }
        ~Lock() RELEASE() { mutex_.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Mutex& mutex_;
    };

    // Lets the held mutex go for its scope, for a call that must not hold it, and takes it
    // again at the end; the analysis sees what is guarded go out of reach in between.
    class SCOPED_CAPABILITY Unlock {
    public:
        explicit Unlock(Mutex& mutex) RELEASE(mutex)
            : mutex_(mutex) {
            mutex_.unlock();
        }
        ~Unlock() RELEASE() { mutex_.lock(); }
        Unlock(const Unlock&) = delete;
        Unlock& operator=(const Unlock&) = delete;

    private:
        Mutex& mutex_;
    };

private:
    friend class CondVar;
    std::mutex mutex_;
};

} // namespace cdaudio
