#pragma once

#include <QPoint>
#include <QStringList>

// xdotool as a child process while the event loop keeps running, so the program under test
// answers the input it sends, nested loops (menus, error boxes) included.
namespace xdotool {

// Starts xdotool and returns at once; it is ended by its PID if it has not finished within
// timeoutMs.
void Start(const QStringList& arguments, int timeoutMs = 10000);

// Starts xdotool and runs the event loop until it has finished; true when it exited with 0.
bool Run(const QStringList& arguments, int timeoutMs = 10000);

// Moves the pointer to `at` (screen coordinates) and clicks `button` `repeat` times.
QStringList ClickAt(QPoint at, int button, int repeat = 1);
QStringList MoveTo(QPoint at);
QStringList Key(const QString& key);

} // namespace xdotool
