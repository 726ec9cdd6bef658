#pragma once

#include <QString>

namespace metadata {

// One line on standard error, "qmaru: WHAT for disc ID[: WHY]", for what a lookup did not get;
// the player's and the helper's reports read alike.
void Report(const char* what, const QString& discId, const QString& why = {});

} // namespace metadata
