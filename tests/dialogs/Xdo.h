#pragma once

#include <QString>
#include <QStringList>

// The X tools the tests drive the desktop with, each run to its end with a time limit.
namespace xdo {

// Runs xdotool with `arguments`; its standard output in `output`. False if it failed.
bool Run(const QStringList& arguments, QString* output = nullptr, int timeoutMs = 10000);
// Whether the tests run on an X server with a window manager (the rig), not offscreen.
bool OnX11();

} // namespace xdo
