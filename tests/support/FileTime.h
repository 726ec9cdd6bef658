#pragma once

#include <QString>

namespace testsupport {

// Moves the file's modification time 5 s on, as a rewrite would, without touching its bytes;
// false when the file cannot be seen or changed.
bool bumpMtime(const QString& path);

} // namespace testsupport
