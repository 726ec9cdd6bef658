#pragma once

#include <utility>

namespace cdaudio {

// Owns one handle of a C library (or a file descriptor) and gives it to `Release` when it goes.
// Move-only. `Null` is the value that holds nothing; a null handle is never released.
template <class Handle, auto Release, Handle Null = Handle{}> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) noexcept
        : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, Null)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, Null));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Null; }
    void reset(Handle handle = Null) noexcept {
        if (const Handle old = std::exchange(handle_, handle); old != Null)
            static_cast<void>(Release(old));
    }

private:
    Handle handle_ = Null;
};

} // namespace cdaudio
