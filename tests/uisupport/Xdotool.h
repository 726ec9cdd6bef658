#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

// xdotool, the tool the tests drive the desktop with, in two ways: as a child process while the
// event loop keeps running, so the program under test answers the input it sends, nested loops
// (menus, error boxes) included; or run to its end with the thread blocked, its output kept,
// when what answers is another process or the window manager.
namespace xdotool {

// Starts xdotool and returns at once; it is ended by its PID if it has not finished within
// timeoutMs.
void Start(const QStringList& arguments, int timeoutMs = 10000);

// Starts xdotool and runs the event loop until it has finished; true when it exited with 0.
bool Run(const QStringList& arguments, int timeoutMs = 10000);

// Runs xdotool to its end without running the event loop; its standard output in `output`.
// False if it failed or was still running after timeoutMs, when it is ended by its PID.
bool RunBlocking(const QStringList& arguments, QString* output = nullptr, int timeoutMs = 10000);

// Whether the tests run on an X server with a window manager (the rig), not offscreen.
bool OnX11();
// Clicks the close button at the right end of `window`'s title bar (openbox's layout).
bool ClickCloseBox(const QWidget* window);
// Drags `window` by its title bar so that its frame's top-left corner lands on `to`.
bool DragTitleBar(const QWidget* window, QPoint to);

// Arguments for Start and Run.
// Moves the pointer to `at` (screen coordinates) and clicks `button` `repeat` times.
QStringList ClickAt(QPoint at, int button, int repeat = 1);
QStringList MoveTo(QPoint at);
QStringList Key(const QString& key);

} // namespace xdotool
