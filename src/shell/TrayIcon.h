#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>

class TForm;

// One icon in the notification area, posting its mouse events to its window: each arrives as
// a message of its own once the click on the icon has been handled, as the shell posts them.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(TForm* window, std::uint32_t id, std::uint32_t callbackMessage, const QIcon& icon,
             const QString& tip);

    TForm* Window() const { return window_; }
    std::uint32_t Id() const { return id_; }
    void SetCallbackMessage(std::uint32_t message) { callbackMessage_ = message; }
    void SetIcon(const QIcon& icon) { icon_.setIcon(icon); }
    void SetTip(const QString& tip) { icon_.setToolTip(tip); }

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    TForm* window_;
    std::uint32_t id_;
    std::uint32_t callbackMessage_;
};
