#pragma once

#include "Constants.h"
#include "cdaudio/base/Text.h"

#include <QString>
#include <optional>

namespace mci {

// The layer's text for a code, or the CD audio device's for one of its kinds of failure.
std::optional<QString> ErrorText(Error error);

// The driver's text in the user's language: each template through the "cdaudio" translations.
QString Translated(const cdaudio::Text& text);

// The code of a medium that did not open, keeping `why` (the driver's text) as its text until
// the next medium that does not open; an empty `why` leaves the code without a text.
Error OpenRefused(const cdaudio::Text& why);
// The code of a medium that did not answer within `seconds`: the drive or disc image the
// environment names where `element` is empty, else `element`, kept until the next such failure.
Error OpenUnanswered(const QString& element, long long seconds);

} // namespace mci
