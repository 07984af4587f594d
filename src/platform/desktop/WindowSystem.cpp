// The toolkit's requests to the window system, sent.
#include "platform/desktop/WindowSystem.h"

#include "platform/desktop/X11.h"

#include <QGuiApplication>

namespace platform::desktop {

void sendRequests() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr) {
        x11::sendRequests(x11->connection());
    }
}

} // namespace platform::desktop
