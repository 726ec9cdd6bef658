#pragma once

#include <QString>

namespace metadata {

// One line on standard error, "qmaru: WHAT for disc ID[: WHY]", for what a lookup did not get;
// the player's and the helper's reports read alike. `what` is marked with
// QT_TRANSLATE_NOOP("metadata", …); it and the line are put in the user's language.
void Report(const char* what, const QString& discId, const QString& why = {});

} // namespace metadata
