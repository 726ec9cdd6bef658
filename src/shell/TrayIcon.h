#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>

class TForm;

// One icon in the notification area, delivering its mouse events to its window.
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
    // Whether a click on the icon is being delivered to its window now.
    bool InClick() const { return clicks_ > 0; }

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    TForm* window_;
    std::uint32_t id_;
    std::uint32_t callbackMessage_;
    int clicks_ = 0;
};
