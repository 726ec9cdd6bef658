#include "X11Query.h"

#include <QProcess>
#include <QRegularExpression>

namespace x11query {

namespace {

// The X utilities talk to the X server only, so waiting for them here blocks nothing the
// program has to answer.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QList<WId> HexIds(const QString& text) {
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        ids << WId(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

QString Hex(WId window) {
    return QStringLiteral("0x") + QString::number(quint64(window), 16);
}

} // namespace

QList<WId> TrayerWindows() {
    QList<WId> windows;
    const QStringList found =
        Output(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : found)
        windows << WId(id.toULongLong());
    return windows;
}

WId TrayerHolding(WId window) {
    for (const WId trayer : TrayerWindows()) {
        if (Descendants(trayer).contains(window))
            return trayer;
    }
    return 0;
}

QRect Geometry(WId window) {
    const QString text = Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Hex(window)});
    const auto value = [&](const QString& label) {
        const QRegularExpression re(label + QStringLiteral(":\\s+(-?\\d+)"));
        const auto match = re.match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return {value(QStringLiteral("Absolute upper-left X")),
            value(QStringLiteral("Absolute upper-left Y")), value(QStringLiteral("Width")),
            value(QStringLiteral("Height"))};
}

QMargins FrameExtents(WId window) {
    // "_NET_FRAME_EXTENTS = left, right, top, bottom"
    const QStringList values =
        Output(QStringLiteral("xprop"),
               {QStringLiteral("-id"), Hex(window), QStringLiteral("-notype"),
                QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(u'=', 1)
            .split(u',', Qt::SkipEmptyParts);
    if (values.size() != 4)
        return {};
    int extents[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        extents[i] = values[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return {extents[0], extents[2], extents[1], extents[3]};
}

QList<WId> Descendants(WId window) {
    const QString text = Output(QStringLiteral("xwininfo"),
                                {QStringLiteral("-tree"), QStringLiteral("-id"), Hex(window)});
    // The first id is the window itself, the second its parent; the children follow.
    QList<WId> ids;
    const QStringList lines = text.split(u'\n');
    bool children = false;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("child")) && line.contains(u':')) {
            children = true;
            continue;
        }
        if (children)
            ids << HexIds(line.section(u'"', 0, 0));
    }
    return ids;
}

QList<WId> ClientStacking() {
    // "_NET_CLIENT_LIST_STACKING: window id # 0x..., 0x..."
    return HexIds(
        Output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                         QStringLiteral("_NET_CLIENT_LIST_STACKING")})
            .section(u'#', 1));
}

QStringList NetWmState(WId window) {
    const QString text = Output(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), Hex(window), QStringLiteral("-notype"),
                                 QStringLiteral("_NET_WM_STATE")});
    QStringList atoms;
    for (const QString& atom : text.section(u'=', 1).split(u',', Qt::SkipEmptyParts))
        atoms << atom.trimmed();
    return atoms;
}

QString WmState(WId window) {
    const QString text = Output(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), Hex(window), QStringLiteral("WM_STATE")});
    static const QRegularExpression state(QStringLiteral("window state:\\s+(\\w+)"));
    const auto match = state.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace x11query
