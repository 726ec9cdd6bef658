#pragma once

#include <QWidget>

class TFont;

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A bevelled frame that holds other controls, in its parent's colour. Not a tab stop.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    void SetBounds(int left, int top, int width, int height);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TFont* Font() const { return font_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FontChanged();

    TFont* font_;
    QString caption_;
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
};
