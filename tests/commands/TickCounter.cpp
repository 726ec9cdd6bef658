#include "TickCounter.h"

#include "framework/TTimer.h"

TickCounter::TickCounter(TTimer* timer)
    : timer_(timer)
    , handler_(timer->OnTimer) {
    timer_->OnTimer = [this](TObject* sender) {
        ++count_;
        if (handler_)
            handler_(sender);
    };
}

TickCounter::~TickCounter() {
    timer_->OnTimer = handler_;
}
