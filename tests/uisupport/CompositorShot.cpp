#include "CompositorShot.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace compositorshot {

bool OnWeston() {
    return qgetenv("QMARU_RIG_DISPLAY") == "wayland" &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QImage Take() {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.setProcessChannelMode(QProcess::ForwardedChannels);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForStarted(5000))
        return {};
    if (!shooter.waitForFinished(10000)) {
        shooter.kill();
        shooter.waitForFinished(2000);
        return {};
    }
    if (shooter.exitStatus() != QProcess::NormalExit || shooter.exitCode() != 0)
        return {};
    // It names the file by the time: the folder holds only this one.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.size() != 1)
        return {};
    return QImage(dir.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
}

QList<QPoint> Find(const QImage& shot, const QSize& size,
                   const std::function<bool(const QImage&, QPoint)>& matches) {
    QList<QPoint> found;
    for (int y = 0; y + size.height() <= shot.height(); ++y)
        for (int x = 0; x + size.width() <= shot.width(); ++x)
            if (matches(shot, QPoint(x, y)))
                found << QPoint(x, y);
    return found;
}

int Count(const QImage& shot, QRgb rgb) {
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += SameColour(shot.pixel(x, y), rgb);
    return count;
}

QRect BoundsWhere(const QImage& shot, const std::function<bool(QPoint)>& keep,
                  const QList<QRect>& exclude) {
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint at(x, y);
            if (!keep(at) || std::any_of(exclude.begin(), exclude.end(),
                                         [&](const QRect& rect) { return rect.contains(at); }))
                continue;
            box |= QRect(at, QSize(1, 1));
        }
    }
    return box;
}

QRect Bounds(const QImage& shot, QRgb rgb, const QList<QRect>& exclude) {
    return BoundsWhere(
        shot, [&](QPoint at) { return SameColour(shot.pixel(at), rgb); }, exclude);
}

QRect Drawn(const QImage& shot, QRgb background, const QList<QRect>& exclude) {
    return BoundsWhere(
        shot, [&](QPoint at) { return !SameColour(shot.pixel(at), background); }, exclude);
}

} // namespace compositorshot
