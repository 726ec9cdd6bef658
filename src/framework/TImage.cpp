#include "TImage.h"

#include "TPicture.h"

#include <QImage>
#include <QPainter>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
    , picture_(new TPicture(this)) {
    setFocusPolicy(Qt::NoFocus);
    connect(picture_, &TPicture::Changed, this, &TImage::PictureChanged);
}

void TImage::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    AdjustBounds();
}

void TImage::SetStretch(bool stretch) {
    if (stretch_ == stretch)
        return;
    stretch_ = stretch;
    update();
}

void TImage::SetCenter(bool center) {
    if (center_ == center)
        return;
    center_ = center;
    update();
}

void TImage::SetTransparent(bool transparent) {
    if (transparent_ == transparent)
        return;
    transparent_ = transparent;
    UpdateMasked();
    update();
}

void TImage::SetAutoSize(bool autoSize) {
    if (autoSize_ == autoSize)
        return;
    autoSize_ = autoSize;
    AdjustBounds();
}

void TImage::PictureChanged() {
    UpdateMasked();
    AdjustBounds();
    update();
}

void TImage::UpdateMasked() {
    masked_ = QPixmap();
    if (!transparent_ || picture_->IsIcon() || picture_->Empty())
        return;
    QImage image = picture_->Bitmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = 0;
        }
    }
    masked_ = QPixmap::fromImage(image);
}

void TImage::AdjustBounds() {
    if (autoSize_ && !picture_->Empty())
        resize(picture_->Width(), picture_->Height());
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_->Empty())
        return;
    QPainter painter(this);
    if (picture_->IsIcon()) {
        // An icon keeps its own size whatever the settings say.
        const int size = TPicture::IconSize;
        painter.drawPixmap(QRect(0, 0, size, size), picture_->Icon().pixmap(size, size));
        return;
    }
    const QPixmap& bitmap = masked_.isNull() ? picture_->Bitmap() : masked_;
    if (stretch_) {
        painter.drawPixmap(rect(), bitmap);
    } else if (center_) {
        painter.drawPixmap((width() - bitmap.width()) / 2, (height() - bitmap.height()) / 2,
                           bitmap);
    } else {
        painter.drawPixmap(0, 0, bitmap);
    }
}
