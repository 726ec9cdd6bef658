#include "ButtonClick.h"

#include "framework/TSpeedButton.h"

#include <QTest>

void Click(TSpeedButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}
