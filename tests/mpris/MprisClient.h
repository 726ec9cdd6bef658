#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

// Talks to org.mpris.MediaPlayer2.qmaru over a connection of its own and records the
// signals the player sends. Calls never block the event loop, so the player may live in the
// same process.
class MprisClient : public QObject {
    Q_OBJECT
public:
    explicit MprisClient(const QString& busAddress);
    ~MprisClient() override;

    bool isConnected() const { return bus_.isConnected(); }
    QDBusConnection& bus() { return bus_; }

    // Calls a method of org.mpris.MediaPlayer2.Player (or the root interface with `root`) and
    // waits up to `timeoutMs` for the reply, running the event loop; the reply or an error.
    QDBusMessage call(const QString& method, const QVariantList& args = {}, bool root = false,
                      int timeoutMs = 10000);
    QVariant property(const QString& name, bool root = false);
    bool setProperty(const QString& name, const QVariant& value);

    struct Signal {
        QString member;         // PropertiesChanged or Seeked
        QVariantMap changed;    // PropertiesChanged: the properties and their new values
        qlonglong position = 0; // Seeked
    };
    const QList<Signal>& signalsSeen() const { return signals_; }
    void clearSignals() { signals_.clear(); }
    // Waits until every signal the player sent so far has arrived here.
    void settle();
    // The PropertiesChanged signals that carry `property`.
    QList<QVariantMap> changesOf(const QString& property) const;

    static QVariantMap metadataOf(const QVariant& value);

private slots:
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(qlonglong position);

private:
    QString name_;
    QDBusConnection bus_;
    QList<Signal> signals_;
};
