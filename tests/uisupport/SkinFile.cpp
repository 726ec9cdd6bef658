#include "SkinFile.h"

#include <QColor>
#include <QImage>

bool WriteSkin(const QString& path) {
    QImage image(230, 110, QImage::Format_RGB888);
    image.fill(QColor(20, 30, 90));
    return image.save(path, "BMP");
}
