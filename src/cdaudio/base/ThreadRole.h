#pragma once

#include "cdaudio/base/ThreadAnnotations.h"

namespace cdaudio {

// One thread's part, as a capability the thread-safety analysis tracks like a lock: members
// GUARDED_BY a role are touched only in functions that REQUIRE it, and only the thread's own
// loop takes it on (assume()). It costs nothing at run time.
class CAPABILITY("role") ThreadRole {
public:
    void assume() const ASSERT_CAPABILITY(this) {}
};

} // namespace cdaudio
