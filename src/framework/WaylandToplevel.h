#pragma once

class QWindow;

// The xdg-shell toplevel of a window on Qt's Wayland platform, for what Qt does not offer.
namespace WaylandToplevel {

// Withdraws a maximise request that Qt has just queued for the window, in the same batch, so
// the compositor never configures it maximised; does nothing on other platforms.
void WithdrawMaximize(QWindow* window);

} // namespace WaylandToplevel
