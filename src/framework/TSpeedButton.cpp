#include "TSpeedButton.h"

#include "Graphics.h"
#include "TApplication.h"
#include "TFont.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>

TSpeedButton::TSpeedButton(QWidget* parent)
    : QAbstractButton(parent)
    , font_(new TFont(this)) {
    setFocusPolicy(Qt::NoFocus);
    setFont(font_->ToQFont());
    connect(font_, &TFont::Changed, this, &TSpeedButton::FontChanged);
    connect(this, &QAbstractButton::clicked, this, &TSpeedButton::Clicked);
}

void TSpeedButton::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void TSpeedButton::SetCaption(const QString& caption) {
    if (caption == text())
        return;
    setText(caption);
    // setText turns an "&" into a mnemonic; this button is for the mouse only.
    setShortcut(QKeySequence());
    setAccessibleName(caption);
}

void TSpeedButton::SetFlat(bool flat) {
    if (flat_ == flat)
        return;
    flat_ = flat;
    update();
}

void TSpeedButton::FontChanged() {
    setFont(font_->ToQFont());
    update();
}

void TSpeedButton::Clicked() {
    if (OnClick)
        Application->Guard([this] { OnClick(this); });
}

void TSpeedButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TSpeedButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QSize TSpeedButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return metrics.size(Qt::TextSingleLine, text()) + QSize(4, 4);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    if (!flat_)
        painter.fillRect(frame, palette().color(QPalette::Button));
    // The face stays unpainted so the parent's picture shows around the caption.
    if (isDown())
        DrawEdge(painter, frame, dark, light);
    else if (hovered_ || !flat_)
        DrawEdge(painter, frame, light, dark);

    QRect textRect = frame;
    if (isDown())
        textRect.translate(1, 1);
    painter.setFont(font());
    painter.setPen(ToQColor(font_->Color()));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}
