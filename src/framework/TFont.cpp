#include "TFont.h"

#include <QStringList>

namespace {

// fontconfig alone maps the MS names to DejaVu Sans, which has no Japanese glyphs.
QStringList FamiliesFor(const QString& name) {
    if (name.contains(QStringLiteral("明朝")) || name.contains(QStringLiteral("Mincho")))
        return {name, QStringLiteral("MS PMincho"), QStringLiteral("IPAPMincho"),
                QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")};
    return {name, QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
            QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")};
}

} // namespace

TFont::TFont(QObject* parent)
    : QObject(parent) {}

void TFont::SetName(const QString& name) {
    if (name_ == name)
        return;
    name_ = name;
    emit Changed();
}

void TFont::SetHeight(int height) {
    if (height_ == height)
        return;
    height_ = height;
    emit Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style_ == style)
        return;
    style_ = style;
    emit Changed();
}

void TFont::SetColor(TColor color) {
    if (color_ == color)
        return;
    color_ = color;
    emit Changed();
}

QFont TFont::ToQFont() const {
    QFont font;
    font.setFamilies(FamiliesFor(name_));
    // A negative height is the character height in pixels, without internal leading.
    font.setPixelSize(height_ < 0 ? -height_ : qMax(1, height_ * 4 / 5));
    font.setBold(style_ & fsBold);
    font.setItalic(style_ & fsItalic);
    font.setUnderline(style_ & fsUnderline);
    font.setStrikeOut(style_ & fsStrikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
