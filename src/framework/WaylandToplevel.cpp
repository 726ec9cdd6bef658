#include "WaylandToplevel.h"

#include "xdg-shell-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace WaylandToplevel {

void WithdrawMaximize(QWindow* window) {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    // Null while the window is not mapped: then Qt has sent nothing yet.
    auto* toplevel =
        static_cast<xdg_toplevel*>(native->nativeResourceForWindow("xdg_toplevel", window));
    if (toplevel)
        xdg_toplevel_unset_maximized(toplevel);
}

} // namespace WaylandToplevel
