#pragma once

#include "Events.h"
#include "Graphics.h"
#include "Messages.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QEventLoop;
class QWindow;
class TFont;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
enum TPosition { poDesigned, poDefault, poScreenCenter };

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// A top-level window of the program. Created hidden; shown, hidden, closed and shown
// modally as the program asks, with its close and show events entered through the guard.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientSize(int width, int height);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    void SetIcon(const QIcon& icon) { setWindowIcon(icon); }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFont* Font() const { return font_; }

    bool Visible() const { return isVisible(); }
    // Whether the form has been shown at least once.
    bool EverShown() const { return everShown_; }
    void Show();
    void Hide();
    // Asks the form to close: a modal form ends its modal loop; any other runs OnClose and,
    // for the main form, ends the application.
    void Close();
    // Shows the form modally in a nested loop and returns its modal result.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    bool Modal() const { return modalLoop_ != nullptr; }

    // Sends a message to the form's dispatch, under the window procedure's guard.
    void Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    // Runs OnCreate under the creation guard; called once by TApplication::CreateForm.
    void DoCreate();
    // Dialogs share the main window's taskbar entry while it is shown (see TApplication).
    void SetOwnedByMainForm(bool owned);

protected:
    virtual void Dispatch(TMessage& message);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void setVisible(bool visible) override;

private:
    void ApplyWindowFlags();
    bool FixedSize() const { return borderStyle_ == bsSingle || borderStyle_ == bsDialog; }
    void WatchWindowState();
    void PlaceOnFirstShow();
    void DoClose(TCloseAction& action);
    void CloseModal();

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TColor color_ = clBtnFace;
    TFont* font_;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<QWindow> watchedWindow_;
    bool placed_ = false;
    bool everShown_ = false;
    bool ownedByMainForm_ = true;
};
