#include "WhenShown.h"

#include "framework/TForm.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

WhenShown::WhenShown(QWidget* window, std::function<void()> body, std::function<void()> rescue)
    : window_(window)
    , body_(std::move(body))
    , rescue_(std::move(rescue)) {
    window->installEventFilter(this);
}

WhenShown::~WhenShown() {
    if (window_)
        window_->removeEventFilter(this);
}

int WhenShown::ShowModalAndRun(TForm* form, std::function<void()> body,
                               std::function<void()> rescue, bool* rescued) {
    *rescued = false;
    WhenShown inside(form, std::move(body), [rescue = std::move(rescue), rescued] {
        *rescued = true;
        rescue();
    });
    const int result = form->ShowModal();
    if (!inside.Ran())
        qWarning("the dialog's loop never ran the test's steps");
    return result;
}

bool WhenShown::eventFilter(QObject* watched, QEvent* event) {
    if (armed_ && watched == window_ && event->type() == QEvent::Show) {
        armed_ = false;
        QTimer::singleShot(0, this, &WhenShown::Run);
    }
    return false;
}

namespace {

bool MessageBoxUp() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window) && window->isVisible())
            return true;
    }
    return false;
}

} // namespace

void WhenShown::Run() {
    // An error box raised while the window was being shown runs first, in a loop of its own.
    // The window manager may hand the focus over late; the steps type into the window. A
    // Wayland compositor with no keyboard (Weston's headless backend) never hands it over.
    static const bool activates = QGuiApplication::platformName() != QLatin1String("wayland");
    if (window_ && !MessageBoxUp() && window_->windowHandle() &&
        window_->windowHandle()->isExposed() && !window_->isActiveWindow() && polls_ % 10 == 9)
        window_->activateWindow();
    if (window_ &&
        (MessageBoxUp() || !window_->windowHandle() || !window_->windowHandle()->isExposed() ||
         (activates && !window_->isActiveWindow())) &&
        ++polls_ < 200) {
        QTimer::singleShot(50, this, &WhenShown::Run);
        return;
    }
    ran_ = true;
    body_();
    if (rescue_)
        QTimer::singleShot(5000, this, &WhenShown::Rescue);
}

void WhenShown::Rescue() {
    // Still open a second after the steps ended: they failed before closing it.
    if (!window_ || !window_->isVisible() || ++rescues_ > 10)
        return;
    rescue_();
    QTimer::singleShot(1000, this, &WhenShown::Rescue);
}
