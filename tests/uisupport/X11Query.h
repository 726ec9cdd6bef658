#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

// What the X server says about windows, asked through the X utilities: the tray host's
// window and the icons embedded in it, the window manager's stacking order and window states.
namespace x11query {

// trayer's windows: its panel and the helpers it keeps off screen.
QList<WId> TrayerWindows();
// The trayer window that holds `window` somewhere below it, or 0.
WId TrayerHolding(WId window);
// A window's geometry in root coordinates.
QRect Geometry(WId window);
// The window manager's frame around a client window (_NET_FRAME_EXTENTS); null if it has none.
QMargins FrameExtents(WId window);
// Every window below `window`, at any depth.
QList<WId> Descendants(WId window);
// The window manager's client windows, bottom to top (_NET_CLIENT_LIST_STACKING).
QList<WId> ClientStacking();
// The atoms in a client window's _NET_WM_STATE, e.g. "_NET_WM_STATE_HIDDEN".
QStringList NetWmState(WId window);
// The ICCCM WM_STATE: "Normal", "Iconic", "Withdrawn", or empty.
QString WmState(WId window);

} // namespace x11query
