#include "TTimer.h"

#include "TApplication.h"

TTimer::TTimer(QObject* owner)
    : QObject(owner) {
    connect(&timer_, &QTimer::timeout, this, &TTimer::Tick);
    Restart();
}

void TTimer::SetInterval(int milliseconds) {
    if (interval_ == milliseconds)
        return;
    interval_ = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart() {
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

void TTimer::Tick() {
    // Once the program is ending nothing more is ticked: only the last reports are awaited.
    if (reporting_ || !OnTimer || Application->Terminated())
        return;
    reporting_ = true;
    Application->Guard([this] {
        try {
            OnTimer(this);
        } catch (const Exception& error) {
            // A tick that keeps failing alike is reported once: a new box every period would
            // leave the user no moment to act on the first.
            if (error.Message() == lastReport_)
                return;
            lastReport_ = error.Message();
            throw;
        }
        lastReport_.clear();
    });
    reporting_ = false;
    emit Ticked();
}
