#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <pulse/operation.h>

namespace cdaudio {

// Owns a reference to a pa_operation. Move-only; use with the mainloop locked.
class PulseOperation : public UniqueHandle<pa_operation*, pa_operation_unref> {
public:
    using UniqueHandle::UniqueHandle;

    bool running() const { return get() && pa_operation_get_state(get()) == PA_OPERATION_RUNNING; }
    bool done() const { return get() && pa_operation_get_state(get()) == PA_OPERATION_DONE; }
};

} // namespace cdaudio
