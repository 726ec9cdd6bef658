#pragma once

#include "Events.h"

#include <QAbstractButton>

class TFont;

// A flat text button drawn over its parent's picture: only the caption is painted, with a
// thin raised frame while the mouse is over it and a sunken one while it is held down.
// Worked with the mouse only: it never takes the focus and has no shortcut.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent);

    void SetBounds(int left, int top, int width, int height);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    TFont* Font() const { return font_; }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    void FontChanged();
    void Clicked();

    TFont* font_;
    bool flat_ = true;
    bool hovered_ = false;
};
