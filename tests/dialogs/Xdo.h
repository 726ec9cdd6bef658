#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

// The X tools the tests drive the desktop with, each run to its end with a time limit.
namespace xdo {

// Runs xdotool with `arguments`; its standard output in `output`. False if it failed.
bool Run(const QStringList& arguments, QString* output = nullptr, int timeoutMs = 10000);
// Whether the tests run on an X server with a window manager (the rig), not offscreen.
bool OnX11();
// Clicks the close button at the right end of `window`'s title bar (openbox's layout).
bool ClickCloseBox(const QWidget* window);
// Drags `window` by its title bar so that its frame's top-left corner lands on `to`.
bool DragTitleBar(const QWidget* window, QPoint to);

} // namespace xdo
