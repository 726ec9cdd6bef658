#pragma once

#include "Constants.h"

#include <QString>
#include <optional>

namespace mci {

// The layer's text for a code, or for a code a driver registered with its own text.
std::optional<QString> ErrorText(Error error);

// Gives a driver's own failure text a code of its own; the texts of the last few stay known.
Error RegisterDriverError(const QString& text);

} // namespace mci
