#pragma once

class QWidget;

// Places `control` at position `order` of the tab order among its siblings that have one;
// the first in that order gets the focus when the window first shows.
void SetTabOrderOf(QWidget* control, int order);
int TabOrderOf(const QWidget* control);
