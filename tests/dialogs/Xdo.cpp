/*
 * Drives the desktop from outside the process by running xdotool as a child. The two title bar
 * actions work out screen coordinates from the window's frame and hand them to Run, which blocks
 * until the tool exits or its time is up.
 */
#include "Xdo.h"

#include <QGuiApplication>
#include <QProcess>
#include <QWidget>
#include <QWindow>

namespace xdo {

// Starting and finishing each get the full timeoutMs. `output` is left untouched on a timeout but
// is filled even when the tool exits with an error.
bool Run(const QStringList& arguments, QString* output, int timeoutMs) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(timeoutMs))
        return false;
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill(); // our own child, by its handle
        tool.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

// 0 means no native window or no frame yet; both callers then give up.
int TitleHeight(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->frameMargins().top() : 0;
}

QString N(int value) {
    return QString::number(value);
}

} // namespace

bool ClickCloseBox(const QWidget* window) {
    const int title = TitleHeight(window);
    if (title <= 0)
        return false;
    const QRect frame = window->frameGeometry();
    return Run(
        {"mousemove", N(frame.right() - title / 2), N(frame.top() + title / 2), "click", "1"});
}

bool DragTitleBar(const QWidget* window, QPoint to) {
    const int title = TitleHeight(window);
    if (title <= 0)
        return false;
    const QRect frame = window->frameGeometry();
    const QPoint grip(frame.left() + 60, frame.top() + title / 2);
    // Moves the grip by the frame's own offset: a frame at (100, 50) with a 20-pixel title is
    // gripped at (160, 60), and for `to` (141, 203) released at (201, 213).
    const QPoint end = grip + (to - frame.topLeft());
    // The window manager starts a move only after the pointer has left the press point.
    return Run(
        {"mousemove", N(grip.x()), N(grip.y()), "sleep",     "0.2",           "mousedown",
         "1",         "sleep",     "0.2",       "mousemove", N(grip.x() + 5), N(grip.y() + 5),
         "sleep",     "0.2",       "mousemove", N(end.x()),  N(end.y()),      "sleep",
         "0.2",       "mouseup",   "1"});
}

} // namespace xdo
