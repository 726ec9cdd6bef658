#include "Xdo.h"

#include <QGuiApplication>
#include <QProcess>

namespace xdo {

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

} // namespace xdo
