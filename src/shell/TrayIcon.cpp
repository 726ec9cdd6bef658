#include "TrayIcon.h"

#include "framework/Messages.h"
#include "framework/TForm.h"

#include <QPointer>

TrayIcon::TrayIcon(TForm* window, std::uint32_t id, std::uint32_t callbackMessage,
                   const QIcon& icon, const QString& tip)
    : QObject(window)
    , icon_(this) // a child, so the window's object tree shows its icon
    , window_(window)
    , id_(id)
    , callbackMessage_(callbackMessage) {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
    icon_.show();
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    if (callbackMessage_ == 0)
        return;
    // Qt reports presses only; releases and moves never reach the window.
    unsigned mouseMessage = 0;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        mouseMessage = WM_LBUTTONDOWN;
        break;
    case QSystemTrayIcon::Context:
        mouseMessage = WM_RBUTTONDOWN;
        break;
    case QSystemTrayIcon::DoubleClick:
        mouseMessage = WM_LBUTTONDBLCLK;
        break;
    case QSystemTrayIcon::MiddleClick:
        mouseMessage = WM_MBUTTONDOWN;
        break;
    case QSystemTrayIcon::Unknown:
        return;
    }
    // Handled after the click has returned, so that a command it runs (Exit) can take the icon
    // away at once; a message for an icon removed in between is dropped.
    QMetaObject::invokeMethod(
        window_,
        [icon = QPointer<TrayIcon>(this), mouseMessage] {
            if (icon && icon->callbackMessage_ != 0)
                icon->window_->Perform(icon->callbackMessage_, icon->id_, mouseMessage);
        },
        Qt::QueuedConnection);
}
