#include "TPanel.h"

#include "Graphics.h"
#include "TFont.h"

#include <QPainter>

namespace {

// Draws `width` rings of a bevel and returns the rectangle inside them.
QRect DrawBevel(QPainter& painter, QRect rect, TPanelBevel bevel, int width,
                const QPalette& palette) {
    if (bevel == bvNone)
        return rect;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor& topLeft = bevel == bvRaised ? light : dark;
    const QColor& bottomRight = bevel == bvRaised ? dark : light;
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        DrawEdge(painter, rect, topLeft, bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

} // namespace

TPanel::TPanel(QWidget* parent)
    : QWidget(parent)
    , font_(new TFont(this)) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setFont(font_->ToQFont());
    connect(font_, &TFont::Changed, this, &TPanel::FontChanged);
}

void TPanel::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    if (bevelOuter_ == bevel)
        return;
    bevelOuter_ = bevel;
    update();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
    if (bevelInner_ == bevel)
        return;
    bevelInner_ = bevel;
    update();
}

void TPanel::SetBevelWidth(int width) {
    width = qMax(1, width);
    if (bevelWidth_ == width)
        return;
    bevelWidth_ = width;
    update();
}

void TPanel::SetCaption(const QString& caption) {
    if (caption_ == caption)
        return;
    caption_ = caption;
    setAccessibleName(caption);
    update();
}

void TPanel::FontChanged() {
    setFont(font_->ToQFont());
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect inside = DrawBevel(painter, rect(), bevelOuter_, bevelWidth_, palette());
    inside = DrawBevel(painter, inside, bevelInner_, bevelWidth_, palette());
    if (caption_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(ToQColor(font_->Color()));
    painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}
