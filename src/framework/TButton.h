#pragma once

#include "Events.h"
#include "TabOrder.h"

#include <QPushButton>

// A push button. A click sets the owning form's modal result to ModalResult, then runs
// OnClick; Enter clicks the default button (or the focused one), Esc the cancel button.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    void SetBounds(int left, int top, int width, int height);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    // The stored setting: Qt also marks an auto-default button default while it has the focus.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault) {
        default_ = isDefault;
        setDefault(isDefault);
    }
    bool Cancel() const;
    void SetCancel(bool cancel);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    int TabOrder() const { return TabOrderOf(this); }
    void SetTabOrder(int order) { SetTabOrderOf(this, order); }

    TNotifyEvent OnClick;

private:
    void Clicked();

    int modalResult_ = 0;
    bool default_ = false;
};
