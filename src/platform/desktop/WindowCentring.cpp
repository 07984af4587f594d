// Centring a window's frame on the primary screen.
#include "platform/desktop/WindowCentring.h"

#include "platform/desktop/X11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace platform::desktop {
namespace {

// How long the window's first show waits for the window manager to say how large a frame it
// will give the window: a window manager that answers at all does so within a few
// milliseconds, one that does not must not hold the window back noticeably.
constexpr std::chrono::milliseconds kFrameAnswerWait{250};

} // namespace

QPoint centredFrame(const QRect& area, const QSize& outer) {
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

WindowCentring::WindowCentring(QWidget* window) : QObject(window), FWindow(window) {}

void WindowCentring::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    if (!FWindow->testAttribute(Qt::WA_WState_Created) && compositorPlaces()) {
        return;
    }
    FWindow->move(centredFrame(screen->geometry(), FWindow->frameGeometry().size()));
}

void WindowCentring::centreShown() {
    if (placeInAnnouncedFrame()) {
        return;
    }
    centre();
    if (FWindow->frameGeometry().size() == FWindow->size() && FWindow->windowHandle() != nullptr) {
        FPending = true;
        FWindow->windowHandle()->installEventFilter(this);
    }
}

xcb_connection_t* WindowCentring::x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

bool WindowCentring::compositorPlaces() {
    xcb_connection_t* connection = x11Connection();
    // A Wayland session's X server is its compositor's Xwayland.
    return connection != nullptr && qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
           x11::framesAnnounced(connection);
}

bool WindowCentring::placeInAnnouncedFrame() {
    QWindow* handle = FWindow->windowHandle();
    const QScreen* screen = QGuiApplication::primaryScreen();
    xcb_connection_t* connection = x11Connection();
    if (handle == nullptr || handle->isExposed() || screen == nullptr || connection == nullptr ||
        !x11::framesAnnounced(connection)) {
        return false;
    }
    const auto window = static_cast<std::uint32_t>(FWindow->winId());
    const auto extents = x11::requestFrameExtents(connection, window, kFrameAnswerWait);
    if (!extents && compositorPlaces()) {
        // A compositor's window manager for Xwayland is not held back by a server grab, and
        // the window was left unplaced for it (centre()): KWin centres a new window itself.
        return true;
    }
    if (!extents) {
        // The window manager frames the window only when it is mapped. Centred as if it had no
        // frame, with centre gravity the frame's centre goes where the client's would have
        // been; the toolkit writes its own gravity as it maps the window, so the window
        // manager waits until that is changed.
        centre();
        x11::holdOtherClients(connection);
        QTimer::singleShot(
            0, this, [connection, window] { x11::releaseWithCentreGravity(connection, window); });
        return true;
    }
    const QMargins frame(extents->left, extents->top, extents->right, extents->bottom);
    const QPoint outer = centredFrame(screen->geometry(), FWindow->size().grownBy(frame));
    // Moved by the client's own position, which the toolkit then asks the window manager to keep
    // (static gravity), whether or not it already counts the frame the window manager announced.
    const QPoint client = outer + QPoint(frame.left(), frame.top());
    FWindow->move(client - (FWindow->geometry().topLeft() - FWindow->frameGeometry().topLeft()));
    return true;
}

bool WindowCentring::eventFilter(QObject* watched, QEvent* event) {
    QWindow* handle = FWindow->windowHandle();
    if (FPending && watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
        FPending = false;
        handle->removeEventFilter(this);
        if (FWindow->frameGeometry().size() != FWindow->size()) {
            centre();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform::desktop
