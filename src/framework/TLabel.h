#pragma once

#include <QLabel>

class TFont;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A line of text on its parent. Writing the caption it already shows changes nothing and
// repaints nothing, so a steady status never flickers. On a form never shown yet, the auto
// size waits for the form's first showing: sizing shapes the caption, which loads its font.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);

    void SetBounds(int left, int top, int width, int height);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool wrap);
    TFont* Font() const { return font_; }

    // Takes the size the form's first showing deferred; called by TForm.
    void FormShowing();

private:
    void FontChanged();
    void AdjustBounds();
    void SizeToCaption();

    TFont* font_;
    TAlignment alignment_ = taLeftJustify;
    bool transparent_ = false;
    bool autoSize_ = true;
    bool sizePending_ = false;
};
