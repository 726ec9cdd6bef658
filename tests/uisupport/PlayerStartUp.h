#pragma once

#include <QString>

// Starts the program as main() does, without entering its loop: the three forms are created
// with `folder` as the current folder (where skin.bmp is looked for) and the main window is
// shown. Once per test program: the application keeps its forms until it ends.
void StartPlayer(const QString& folder);

// Starts the player on `disc` with a skin in `folder`, as a user would; fails the running test
// unless it comes up without an error box, its window shown and the device open.
void StartPlayerOn(const QString& folder, const QString& disc);
