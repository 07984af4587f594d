// Blank titles on X11: the window's name properties are set to the empty text directly.
#include "platform/desktop/BlankTitle.h"

#include "platform/desktop/X11.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdint>

namespace platform::desktop {

void blankTitle(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    x11::blankWindowName(connection, static_cast<std::uint32_t>(window->winId()));
}

} // namespace platform::desktop
