#include "PulseOperation.h"

#include <utility>

namespace cdaudio {

PulseOperation::PulseOperation(PulseOperation&& other) noexcept
    : operation_(std::exchange(other.operation_, nullptr)) {}

PulseOperation& PulseOperation::operator=(PulseOperation&& other) noexcept {
    if (this != &other) {
        reset();
        operation_ = std::exchange(other.operation_, nullptr);
    }
    return *this;
}

void PulseOperation::reset() noexcept {
    if (operation_)
        pa_operation_unref(std::exchange(operation_, nullptr));
}

} // namespace cdaudio
