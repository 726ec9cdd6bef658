#include "TForm.h"

#include "Strings.h"
#include "TApplication.h"
#include "TFont.h"
#include "TLabel.h"
#include "WaylandToplevel.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

TForm::TForm(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , font_(new TFont(this)) {
    setAutoFillBackground(true);
    SetColor(color_);
    setFont(font_->ToQFont());
    connect(font_, &TFont::Changed, this, [this] { setFont(font_->ToQFont()); });
    ApplyWindowFlags();
}

TForm::~TForm() = default;

void TForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void TForm::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    ApplyWindowFlags();
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::SetColor(TColor color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = borderStyle_ == bsDialog && ownedByMainForm_ ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A dialog frame never has minimise or maximise boxes, a fixed frame no maximise box
    // that would work; we keep only what the stored icons allow.
    if (borderStyle_ != bsDialog) {
        if (borderIcons_ & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_ & biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (FixedSize())
        setFixedSize(clientWidth_, clientHeight_);
    else
        resize(clientWidth_, clientHeight_);
    if (wasVisible)
        show();
}

void TForm::SetOwnedByMainForm(bool owned) {
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || main == this)
        return;
    // A dialog of a hidden main window is a window of its own, so the taskbar shows it.
    if (ownedByMainForm_ != owned && !isVisible()) {
        ownedByMainForm_ = owned;
        ApplyWindowFlags();
    }
    winId();
    main->winId();
    windowHandle()->setTransientParent(owned ? main->windowHandle() : nullptr);
}

void TForm::PlaceOnFirstShow() {
    if (placed_)
        return;
    placed_ = true;
    if (position_ != poScreenCenter)
        return;
    // Centred on the outer window size; the frame is the one the main window got.
    QMargins frame;
    if (TForm* main = Application ? Application->MainForm() : nullptr;
        main && main != this && main->windowHandle())
        frame = main->windowHandle()->frameMargins();
    const QSize outer(clientWidth_ + frame.left() + frame.right(),
                      clientHeight_ + frame.top() + frame.bottom());
    const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    // Before its first mapping a window is placed by its client area: the frame goes around.
    move(qMax(0, (screenRect.width() - outer.width()) / 2) + frame.left(),
         qMax(0, (screenRect.height() - outer.height()) / 2) + frame.top());
}

void TForm::Show() {
    if (Application)
        Application->UpdateTaskbarEntry();
    PlaceOnFirstShow();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TForm::Hide() {
    hide();
}

void TForm::Close() {
    if (Modal()) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose)
        OnClose(this, action);
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->exit();
}

int TForm::ShowModal() {
    if (isVisible() || !isEnabled() || Modal())
        throw EInvalidOperation(Strings::CannotShowModal());

    QPointer<QWidget> active = QApplication::activeWindow();
    const auto disabled = Application->DisableTaskWindows(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    modalResult_ = mrNone;
    {
        const TApplication::ModalScope modal(Application);
        Show();
        for (;;) {
            Application->RunLoop(loop, true);
            if (Application->Terminated()) {
                modalResult_ = mrCancel;
                break;
            }
            if (modalResult_ != mrNone) {
                CloseModal();
                if (modalResult_ != mrNone)
                    break;
            }
        }
    }
    modalLoop_ = nullptr;
    const int result = modalResult_;
    Hide();
    Application->EnableTaskWindows(disabled);
    if (active)
        active->activateWindow();
    return result;
}

void TForm::CloseModal() {
    TCloseAction action = caHide;
    try {
        DoClose(action);
    } catch (const Exception& error) {
        modalResult_ = mrNone;
        Application->ShowException(error);
        return;
    }
    if (action == caNone)
        modalResult_ = mrNone;
}

void TForm::Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    TMessage message{msg, wParam, lParam, 0};
    Application->Guard([&] { Dispatch(message); });
}

void TForm::Dispatch(TMessage&) {}

void TForm::DoCreate() {
    if (OnCreate)
        Application->Guard([this] { OnCreate(this); });
}

void TForm::closeEvent(QCloseEvent* event) {
    // The form decides itself whether it hides or ends the program. A form disabled under a
    // modal window or an error box is not closed from its frame; the window manager still
    // offers its close box and Alt+F4.
    event->ignore();
    if (!isEnabled())
        return;
    Application->Guard([this] { Close(); });
}

void TForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && OnShow)
        Application->Guard([this] { OnShow(this); });
    QWidget::showEvent(event);
    if (!event->spontaneous())
        WatchWindowState();
    if (!event->spontaneous() && Application)
        Application->UpdateTaskbarEntry();
}

void TForm::WatchWindowState() {
    QWindow* window = windowHandle();
    if (!window || window == watchedWindow_)
        return;
    watchedWindow_ = window;
    // Qt's own title bar on Wayland maximises the window behind the widget's back. Weston
    // maximises even a window whose minimum is its maximum, and then ends the connection
    // because the window keeps its size: a fixed size takes the request back at once.
    connect(window, &QWindow::windowStateChanged, this, [this, window](Qt::WindowState state) {
        if (state != Qt::WindowMaximized || !FixedSize())
            return;
        WaylandToplevel::WithdrawMaximize(window);
        window->setWindowStates(window->windowStates() & ~Qt::WindowMaximized);
    });
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A fixed size is never maximised, whoever asks.
    if (event->type() == QEvent::WindowStateChange && FixedSize() &&
        (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void TForm::setVisible(bool visible) {
    // The labels' auto sizes, deferred until now, before anything is laid out or painted.
    if (visible && !everShown_) {
        everShown_ = true;
        for (TLabel* label : findChildren<TLabel*>())
            label->FormShowing();
    }
    QWidget::setVisible(visible);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous() && Application)
        Application->UpdateTaskbarEntry();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Enter presses the default button and Esc the cancel button, as in any dialog.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        const bool enter = key != Qt::Key_Escape;
        for (QPushButton* button : findChildren<QPushButton*>()) {
            const bool matches = enter ? button->isDefault() : button->property("Cancel").toBool();
            if (matches && button->isEnabled() && button->isVisible()) {
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}
