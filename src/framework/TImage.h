#pragma once

#include <QPixmap>
#include <QWidget>

class TPicture;

// Shows a picture: a bitmap unscaled at the top-left corner (or stretched, or centred),
// an icon at its own size at the top-left corner. An empty picture draws nothing, so the
// parent's colour shows.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);

    void SetBounds(int left, int top, int width, int height);
    TPicture* Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    // A transparent bitmap lets the parent show where it has the colour of its bottom-left
    // pixel.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureChanged();
    void UpdateMasked();
    void AdjustBounds();

    TPicture* picture_;
    QPixmap masked_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};
