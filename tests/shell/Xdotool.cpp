#include "Xdotool.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace xdotool {

namespace {

QProcess* Launch(const QStringList& arguments, int timeoutMs) {
    auto* process = new QProcess;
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
