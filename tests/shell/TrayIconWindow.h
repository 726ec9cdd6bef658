#pragma once

#include <QApplication>
#include <QWidget>

// The X window of the program's tray icon where it is embedded in a tray host: Qt's tray
// widget, one of the program's top-level widgets. Null where the icon is not embedded.
inline QWidget* TrayIconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys"))
            return widget;
    }
    return nullptr;
}
