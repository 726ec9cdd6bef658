#pragma once

#include "Graphics.h"

#include <QFont>
#include <QObject>
#include <QString>

// A control's font: family, pixel height (negative, as stored), style and colour.
// Changed() fires on every change so the owning control can repaint.
class TFont : public QObject {
    Q_OBJECT
public:
    explicit TFont(QObject* parent = nullptr);

    QString Name() const { return name_; }
    void SetName(const QString& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // The Qt font: the stored family first, then metric-compatible Japanese fonts.
    QFont ToQFont() const;

signals:
    void Changed();

private:
    QString name_ = QStringLiteral("ＭＳ Ｐゴシック");
    int height_ = -12;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
};
