#include "TLabel.h"

#include "TFont.h"
#include "TForm.h"

#include <QPalette>

namespace {

Qt::Alignment ToQtAlignment(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignTop;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignTop;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
    , font_(new TFont(this)) {
    setTextFormat(Qt::PlainText);
    setAlignment(ToQtAlignment(alignment_));
    setMargin(0);
    setIndent(0);
    setFocusPolicy(Qt::NoFocus);
    // An opaque label fills with the parent's colour, which its palette inherits.
    setAutoFillBackground(!transparent_);
    FontChanged();
    connect(font_, &TFont::Changed, this, &TLabel::FontChanged);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    AdjustBounds();
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == text())
        return;
    setText(caption);
    setAccessibleName(caption);
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment alignment) {
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    setAlignment(ToQtAlignment(alignment));
}

void TLabel::SetTransparent(bool transparent) {
    if (transparent_ == transparent)
        return;
    transparent_ = transparent;
    setAutoFillBackground(!transparent);
    update();
}

void TLabel::SetAutoSize(bool autoSize) {
    if (autoSize_ == autoSize)
        return;
    // The size it would have had by now stays, as on a form already shown.
    if (sizePending_)
        SizeToCaption();
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool wrap) {
    if (wordWrap() == wrap)
        return;
    setWordWrap(wrap);
    AdjustBounds();
}

void TLabel::FontChanged() {
    setFont(font_->ToQFont());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(font_->Color()));
    setPalette(p);
    AdjustBounds();
}

void TLabel::FormShowing() {
    if (sizePending_)
        SizeToCaption();
}

void TLabel::AdjustBounds() {
    if (!autoSize_)
        return;
    if (const auto* form = qobject_cast<const TForm*>(window()); form && !form->EverShown()) {
        sizePending_ = true;
        return;
    }
    SizeToCaption();
}

void TLabel::SizeToCaption() {
    sizePending_ = false;
    // A wrapping label keeps its width and grows downwards; any other takes its text's size,
    // a right-aligned one keeping its right edge where it was.
    QRect bounds = geometry();
    if (wordWrap()) {
        bounds.setHeight(heightForWidth(bounds.width()));
    } else {
        const QSize size = sizeHint();
        if (alignment_ == taRightJustify)
            bounds.setLeft(bounds.right() + 1 - size.width());
        bounds.setSize(size);
    }
    if (bounds != geometry())
        setGeometry(bounds);
}
