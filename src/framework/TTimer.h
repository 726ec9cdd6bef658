#pragma once

#include "Events.h"

#include <QObject>
#include <QString>
#include <QTimer>

// A periodic timer, enabled from construction. Setting the interval it already has changes
// nothing; a new interval starts a fresh period. OnTimer runs under the guard; while an error
// box from an earlier tick is on screen further ticks do nothing, and a tick failing with the
// same message as the last reported one is not reported again until a tick succeeds.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* owner);

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

signals:
    // After each tick's OnTimer has run: lets others follow the program's state at its pace.
    void Ticked();

private:
    void Tick();
    void Restart();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
    bool reporting_ = false;
    QString lastReport_;
};
