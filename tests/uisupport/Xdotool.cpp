#include "Xdotool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace xdotool {

namespace {

QProcess* Launch(const QStringList& arguments, int timeoutMs) {
    // Owned by the application, so that one still running when the test ends is killed by its
    // PID and freed with it rather than left behind.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    // QProcess::kill signals its own child by PID.
    QTimer::singleShot(timeoutMs, process, [process] { process->kill(); });
    process->start(QStringLiteral("xdotool"), arguments);
    return process;
}

int TitleHeight(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->frameMargins().top() : 0;
}

QString N(int value) {
    return QString::number(value);
}

} // namespace

void Start(const QStringList& arguments, int timeoutMs) {
    Launch(arguments, timeoutMs);
}

bool Run(const QStringList& arguments, int timeoutMs) {
    QProcess* process = Launch(arguments, timeoutMs);
    bool ok = false;
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop,
                     [&](int code, QProcess::ExitStatus status) {
                         ok = code == 0 && status == QProcess::NormalExit;
                         loop.quit();
                     });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    // The process ends itself or is killed at timeoutMs; this bound only guards the loop.
    QTimer::singleShot(timeoutMs + 2000, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

bool RunBlocking(const QStringList& arguments, QString* output, int timeoutMs) {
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

bool ClickCloseBox(const QWidget* window) {
    const int title = TitleHeight(window);
    if (title <= 0)
        return false;
    const QRect frame = window->frameGeometry();
    return RunBlocking(
        {"mousemove", N(frame.right() - title / 2), N(frame.top() + title / 2), "click", "1"});
}

bool DragTitleBar(const QWidget* window, QPoint to) {
    const int title = TitleHeight(window);
    if (title <= 0)
        return false;
    const QRect frame = window->frameGeometry();
    const QPoint grip(frame.left() + 60, frame.top() + title / 2);
    const QPoint end = grip + (to - frame.topLeft());
    // The window manager starts a move only after the pointer has left the press point.
    return RunBlocking(
        {"mousemove", N(grip.x()), N(grip.y()), "sleep",     "0.2",           "mousedown",
         "1",         "sleep",     "0.2",       "mousemove", N(grip.x() + 5), N(grip.y() + 5),
         "sleep",     "0.2",       "mousemove", N(end.x()),  N(end.y()),      "sleep",
         "0.2",       "mouseup",   "1"});
}

QStringList ClickAt(QPoint at, int button, int repeat) {
    QStringList arguments = MoveTo(at);
    arguments << QStringLiteral("click");
    if (repeat > 1)
        arguments << QStringLiteral("--repeat") << QString::number(repeat)
                  << QStringLiteral("--delay") << QStringLiteral("60");
    arguments << QString::number(button);
    return arguments;
}

QStringList MoveTo(QPoint at) {
    // No --sync: it waits for a motion that never comes when the pointer is there already.
    // The server takes the motion before any button that follows it.
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
}

QStringList Key(const QString& key) {
    return {QStringLiteral("key"), key};
}

} // namespace xdotool
