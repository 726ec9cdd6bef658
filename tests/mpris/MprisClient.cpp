#include "MprisClient.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.qmaru");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

int connections = 0;

// Runs the event loop until `pending` has its reply, or for `timeoutMs` at most; whether it has.
bool Finished(QDBusPendingCall& pending, int timeoutMs) {
    if (pending.isFinished())
        return true;
    QEventLoop loop;
    QDBusPendingCallWatcher watcher(pending);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return pending.isFinished();
}

} // namespace

MprisClient::MprisClient(const QString& busAddress)
    : name_(QStringLiteral("mpris-client-") + QString::number(++connections))
    , bus_(QDBusConnection::connectToBus(busAddress, name_)) {
    bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QDBusMessage)));
    bus_.connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), this,
                 SLOT(onSeeked(qlonglong)));
}

MprisClient::~MprisClient() {
    QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage MprisClient::call(const QString& method, const QVariantList& args, bool root,
                               int timeoutMs) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, root ? kRoot : kPlayer, method);
    message.setArguments(args);
    QDBusPendingCall pending = bus_.asyncCall(message, timeoutMs);
    return Finished(pending, timeoutMs + 1000)
               ? pending.reply()
               : QDBusMessage::createError(QStringLiteral("test.Timeout"),
                                           QStringLiteral("no reply"));
}

QVariant MprisClient::property(const QString& name, bool root) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    message.setArguments({root ? kRoot : kPlayer, name});
    QDBusPendingCall pending = bus_.asyncCall(message, 10000);
    if (!Finished(pending, 11000))
        return {};
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool MprisClient::setProperty(const QString& name, const QVariant& value) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    message.setArguments({kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    QDBusPendingCall pending = bus_.asyncCall(message, 10000);
    return Finished(pending, 11000) && pending.reply().type() == QDBusMessage::ReplyMessage;
}

void MprisClient::settle() {
    // The bus keeps one sender's messages in order: once a reply is here, so are its signals.
    property(QStringLiteral("PlaybackStatus"));
    QCoreApplication::processEvents();
}

QList<QVariantMap> MprisClient::changesOf(const QString& property) const {
    QList<QVariantMap> found;
    for (const Signal& signal : signals_) {
        if (signal.member == QLatin1String("PropertiesChanged") &&
            signal.changed.contains(property))
            found.append(signal.changed);
    }
    return found;
}

QVariantMap MprisClient::metadataOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

void MprisClient::onPropertiesChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != kPlayer)
        return;
    Signal signal;
    signal.member = QStringLiteral("PropertiesChanged");
    signal.changed = qdbus_cast<QVariantMap>(args.at(1).value<QDBusArgument>());
    signals_.append(signal);
}

void MprisClient::onSeeked(qlonglong position) {
    Signal signal;
    signal.member = QStringLiteral("Seeked");
    signal.position = position;
    signals_.append(signal);
}
