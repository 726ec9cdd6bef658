#pragma once

#include "cdaudio/base/UniqueHandle.h"

#include <unistd.h>

namespace cdaudio {

// Owns a file descriptor. Move-only.
using UniqueFd = UniqueHandle<int, ::close, -1>;

} // namespace cdaudio
