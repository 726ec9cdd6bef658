#include "TickCounter.h"

#include "framework/TTimer.h"

TickCounter::TickCounter(TTimer* timer)
    : timer_(timer)
    , original_(timer->OnTimer) {
    since_.start();
    timer_->OnTimer = [this](TObject* sender) {
        ++ticks_;
        if (first_ < 0)
            first_ = since_.elapsed();
        if (original_)
            original_(sender);
    };
}

TickCounter::~TickCounter() {
    timer_->OnTimer = original_;
}

void TickCounter::Reset() {
    ticks_ = 0;
    first_ = -1;
    since_.restart();
}
