#include "PlayerStartUp.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TApplication.h"

#include <QDir>
#include <QImage>

void StartPlayer(const QString& folder) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox);
    Application->CreateForm(Form_TrackSelect);
    QDir::setCurrent(previous);
    Application->MainForm()->Show();
}

bool WriteSkin(const QString& path) {
    QImage image(230, 110, QImage::Format_RGB888);
    image.fill(QColor(20, 30, 90));
    return image.save(path, "BMP");
}
