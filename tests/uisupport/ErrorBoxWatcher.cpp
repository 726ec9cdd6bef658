#include "ErrorBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

ErrorBoxWatcher::ErrorBoxWatcher(bool dismiss)
    : dismiss_(dismiss) {
    qApp->installEventFilter(this);
}

ErrorBoxWatcher::~ErrorBoxWatcher() {
    qApp->removeEventFilter(this);
}

QStringList ErrorBoxWatcher::Texts() const {
    QStringList texts;
    for (const Box& box : boxes_)
        texts << box.text;
    return texts;
}

QStringList ErrorBoxWatcher::Titles() const {
    QStringList titles;
    for (const Box& box : boxes_)
        titles << box.title;
    return titles;
}

QMessageBox* ErrorBoxWatcher::Visible() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

bool ErrorBoxWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            Shown(box);
    }
    return false;
}

void ErrorBoxWatcher::Shown(QMessageBox* box) {
    Box seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = int(box->standardButtons());
    const QWindow* parent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != box && window->isVisible() && !window->isEnabled())
            seen.disabledWindows << window->objectName();
        if (parent && window != box && window->windowHandle() == parent)
            seen.owner = window->objectName();
    }
    boxes_ << seen;
    // The box's loop starts after the show; answer from inside it.
    QPointer<QMessageBox> guarded(box);
    QTimer::singleShot(0, this, [this, guarded] {
        if (!guarded)
            return;
        if (onShown_)
            onShown_(guarded);
        if (dismiss_ && guarded)
            guarded->button(QMessageBox::Ok)->click();
    });
}
