#pragma once

#include <pulse/operation.h>

namespace cdaudio {

// Owns a reference to a pa_operation. Move-only; use with the mainloop locked.
class PulseOperation {
public:
    PulseOperation() = default;
    explicit PulseOperation(pa_operation* operation) noexcept
        : operation_(operation) {}
    ~PulseOperation() { reset(); }
    PulseOperation(PulseOperation&& other) noexcept;
    PulseOperation& operator=(PulseOperation&& other) noexcept;
    PulseOperation(const PulseOperation&) = delete;
    PulseOperation& operator=(const PulseOperation&) = delete;

    explicit operator bool() const noexcept { return operation_ != nullptr; }
    bool running() const {
        return operation_ && pa_operation_get_state(operation_) == PA_OPERATION_RUNNING;
    }
    bool done() const {
        return operation_ && pa_operation_get_state(operation_) == PA_OPERATION_DONE;
    }
    void reset() noexcept;

private:
    pa_operation* operation_ = nullptr;
};

} // namespace cdaudio
