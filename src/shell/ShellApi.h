#pragma once

#include <QIcon>
#include <QString>
#include <cstdint>

class TForm;

// The notification area: icons identified by their window and id, whose mouse events reach
// the window as its callback message, with the mouse message in lParam.

inline constexpr unsigned NIM_ADD = 0;
inline constexpr unsigned NIM_MODIFY = 1;
inline constexpr unsigned NIM_DELETE = 2;

inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// The record's size in its oldest layout; the only one accepted.
inline constexpr std::uint32_t NOTIFYICONDATA_V1_SIZE = 88;

struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    TForm* hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    char szTip[64] = {}; // zero-terminated, in the platform's code page (UTF-8)
};

// Adds, changes or removes an icon; false when the record is refused.
bool Shell_NotifyIcon(unsigned message, const NOTIFYICONDATA* data);

// Whether the desktop shows notification-area icons at all (a tray or a watcher).
bool NotificationAreaAvailable();

struct TPoint {
    int x = 0;
    int y = 0;
};

// The mouse cursor in screen coordinates.
bool GetCursorPos(TPoint* point);
// Makes the window the one that takes input, shown or hidden, so a popup menu opened for it
// closes when the user clicks elsewhere.
bool SetForegroundWindow(TForm* window);

// Files dragged from the desktop onto a window. Once a window accepts them, a drop reaches it as
// WM_DROPFILES with the drop in wParam, handed over after the drag has ended; the window reads
// the names with DragQueryFile and frees the drop with DragFinish. The names are the dropped
// files' file:// URLs, fully encoded (see cdaudio::mediumPathOfUri); files of this machine only,
// in their order in the drag.

inline constexpr unsigned WM_DROPFILES = 0x0233;

struct DropFiles;
using HDROP = DropFiles*;

// Lets the window take dropped files, or no longer.
void DragAcceptFiles(TForm* window, bool accept);
// The number of files with `file` 0xFFFFFFFF, else the name of that file (empty past the last).
unsigned DragQueryFile(HDROP drop, unsigned file, QString* name);
// Where the files were let go, in the window's client coordinates.
bool DragQueryPoint(HDROP drop, TPoint* point);
void DragFinish(HDROP drop);
