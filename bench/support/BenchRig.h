#pragma once

#include <QtGlobal>
#include <cstdio>

namespace bench {

// Whether the rig's sound server is there; says so on stderr, after `name`, if not.
inline bool insideTheRig(const char* name) {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    std::fprintf(stderr, "%s: run it inside tests/rig/with-rig\n", name);
    return false;
}

} // namespace bench
