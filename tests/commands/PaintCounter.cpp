/*
 * Counts paints from an event filter that returns false, so the filter never withholds an event
 * from the widget.
 */
#include "PaintCounter.h"

#include <QEvent>

PaintCounter::PaintCounter(QWidget* widget)
    : widget_(widget) {
    widget_->installEventFilter(this);
}

PaintCounter::~PaintCounter() {
    if (widget_)
        widget_->removeEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Paint)
        ++count_;
    return false;
}
