#include "ToolRun.h"

#include <QProcess>

namespace testsupport {

QString runTool(const QString& program, const QStringList& args, int* exitCode) {
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(2000);
        return QStringLiteral("<timeout>");
    }
    if (exitCode)
        *exitCode = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString playerctl(const QStringList& args) {
    return runTool(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), "qmaru"} + args);
}

} // namespace testsupport
