#pragma once

#include <QString>

// Writes a 230 × 110 bitmap to `path`, so the player starts without a skin error.
bool WriteSkin(const QString& path);
