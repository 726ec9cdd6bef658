#pragma once

#include "framework/Events.h"

class TTimer;

// Counts the ticks a timer delivers to its handler, passing each on to the handler it had.
// The handler is put back when the counter goes.
class TickCounter {
public:
    explicit TickCounter(TTimer* timer);
    ~TickCounter();
    TickCounter(const TickCounter&) = delete;
    TickCounter& operator=(const TickCounter&) = delete;

    int Count() const { return count_; }

private:
    TTimer* timer_;
    TNotifyEvent handler_;
    int count_ = 0;
};
