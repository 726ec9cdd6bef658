/*
 * Keeps the list of registered item services and announces arrivals and departures, both as a
 * D-Bus signal and as a line on standard output. Registering puts a name under the bus watcher,
 * whose signal leads to Gone(), which takes it out again.
 */
#include "StatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <cstdio>

namespace {

void Report(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    // Output to a pipe is block buffered, so without the flush a reader would get the line late.
    std::fflush(stdout);
}

} // namespace

StatusNotifierWatcher::StatusNotifierWatcher(QObject* parent)
    : QObject(parent)
    , owners_(new QDBusServiceWatcher(this)) {
    owners_->setConnection(QDBusConnection::sessionBus());
    owners_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(owners_, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierWatcher::Gone);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // message() is meaningful only during a D-Bus call. A path sent by :1.42 yields the name
    // :1.42.
    const QString caller = calledFromDBus() ? message().service() : QString();
    // An item may name itself by its path alone; its service is then the caller.
    const QString name = service.startsWith(u'/') ? caller : service;
    // A repeated name keeps one entry but is still reported and signalled.
    if (!items_.contains(name)) {
        items_ << name;
        owners_->addWatchedService(name);
    }
    Report(QStringLiteral("item %1 %2").arg(caller, name));
    emit StatusNotifierItemRegistered(name);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString& /*service*/) {
    emit StatusNotifierHostRegistered();
}

void StatusNotifierWatcher::Gone(const QString& service) {
    items_.removeAll(service);
    owners_->removeWatchedService(service);
    Report(QStringLiteral("gone %1").arg(service));
    emit StatusNotifierItemUnregistered(service);
}
