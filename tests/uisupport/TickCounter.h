#pragma once

#include "framework/Events.h"

#include <QElapsedTimer>

class TTimer;

// Counts a timer's ticks by wrapping its OnTimer handler; the handler itself still runs.
class TickCounter {
public:
    explicit TickCounter(TTimer* timer);
    ~TickCounter();
    TickCounter(const TickCounter&) = delete;
    TickCounter& operator=(const TickCounter&) = delete;

    // Starts counting afresh from now.
    void Reset();
    int Ticks() const { return ticks_; }
    // Milliseconds from Reset() to the first tick after it, or -1.
    qint64 FirstTickAfterMs() const { return first_; }

private:
    TTimer* timer_;
    TNotifyEvent original_;
    QElapsedTimer since_;
    int ticks_ = 0;
    qint64 first_ = -1;
};
