#include "ShellApi.h"

#include "DropFiles.h"
#include "DropTarget.h"
#include "TrayIcon.h"
#include "framework/TForm.h"

#include <QCursor>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Each icon is a child of its window and goes with it.
std::vector<QPointer<TrayIcon>>& Icons() {
    static std::vector<QPointer<TrayIcon>> icons;
    std::erase_if(icons, [](const QPointer<TrayIcon>& icon) { return icon.isNull(); });
    return icons;
}

auto Find(const NOTIFYICONDATA& data) {
    auto& icons = Icons();
    return std::find_if(icons.begin(), icons.end(), [&](const auto& icon) {
        return icon->Window() == data.hWnd && icon->Id() == data.uID;
    });
}

QString Tip(const NOTIFYICONDATA& data) {
    return QString::fromUtf8(data.szTip, qsizetype(strnlen(data.szTip, sizeof data.szTip)));
}

} // namespace

bool Shell_NotifyIcon(unsigned message, const NOTIFYICONDATA* data) {
    if (!data || data->cbSize != NOTIFYICONDATA_V1_SIZE || !data->hWnd)
        return false;
    auto& icons = Icons();
    const auto it = Find(*data);
    switch (message) {
    case NIM_ADD: {
        if (it != icons.end())
            return false;
        const std::uint32_t flags = data->uFlags;
        icons.emplace_back(new TrayIcon(data->hWnd, data->uID,
                                        (flags & NIF_MESSAGE) ? data->uCallbackMessage : 0,
                                        (flags & NIF_ICON) ? data->hIcon : QIcon(),
                                        (flags & NIF_TIP) ? Tip(*data) : QString()));
        return true;
    }
    case NIM_MODIFY:
        if (it == icons.end())
            return false;
        if (data->uFlags & NIF_MESSAGE)
            (*it)->SetCallbackMessage(data->uCallbackMessage);
        if (data->uFlags & NIF_ICON)
            (*it)->SetIcon(data->hIcon);
        if (data->uFlags & NIF_TIP)
            (*it)->SetTip(Tip(*data));
        return true;
    case NIM_DELETE:
        if (it == icons.end())
            return false;
        // No click of the icon's own is running by now (see TrayIcon), so it can go at once.
        delete it->data();
        icons.erase(it);
        return true;
    default:
        return false;
    }
}

bool NotificationAreaAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool GetCursorPos(TPoint* point) {
    if (!point)
        return false;
    const QPoint pos = QCursor::pos();
    *point = {pos.x(), pos.y()};
    return true;
}

bool SetForegroundWindow(TForm* window) {
    if (!window)
        return false;
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
    return true;
}

void DragAcceptFiles(TForm* window, bool accept) {
    if (!window)
        return;
    DropTarget* target = window->findChild<DropTarget*>(QString(), Qt::FindDirectChildrenOnly);
    if (accept && !target)
        new DropTarget(window);
    else if (!accept)
        delete target;
}

unsigned DragQueryFile(HDROP drop, unsigned file, QString* name) {
    if (!drop)
        return 0;
    if (file == 0xFFFFFFFF)
        return unsigned(drop->files.size());
    const QString found = file < unsigned(drop->files.size()) ? drop->files.at(file) : QString();
    if (name)
        *name = found;
    return unsigned(found.size());
}

bool DragQueryPoint(HDROP drop, TPoint* point) {
    if (!drop || !point)
        return false;
    *point = drop->point;
    return true;
}

void DragFinish(HDROP drop) {
    delete drop;
}
