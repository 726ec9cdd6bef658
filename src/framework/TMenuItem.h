#pragma once

#include "Events.h"

#include <QObject>
#include <QString>

class QAction;

// One item of a pop-up menu. The caption "-" makes a separator line. The hint is kept for
// the program but never shown.
class TMenuItem : public QObject {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* owner);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint) { hint_ = hint; }
    QAction* Action() const { return action_; }

    // Runs OnClick under the guard; an item without a handler does nothing.
    void Click();

    TNotifyEvent OnClick;

private:
    QAction* action_;
    QString caption_;
    QString hint_;
};
