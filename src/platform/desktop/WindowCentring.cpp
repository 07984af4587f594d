// Centring a window's frame on the primary screen.
#include "platform/desktop/WindowCentring.h"

#include "platform/desktop/X11.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>

namespace platform::desktop {
namespace {

// How long the first show waits for the window manager to say how large a frame it will give
// the window: one that answers at all does so within a few milliseconds, one that does not must
// not hold the window back noticeably. The window's thread goes on meanwhile.
constexpr std::chrono::milliseconds kFrameAnswerWait{250};

} // namespace

QPoint centredFrame(const QRect& area, const QSize& outer) {
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

WindowCentring::WindowCentring(QWidget* window) : QObject(window), FWindow(window) {
    FAnswerWait.setSingleShot(true);
    FAnswerWait.setInterval(kFrameAnswerWait);
    connect(&FAnswerWait, &QTimer::timeout, this, [this] {
        stopWaiting();
        showUnanswered();
    });
}

WindowCentring::~WindowCentring() {
    stopWaiting();
}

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

void WindowCentring::ask() {
    asking();
}

WindowCentring::Asking WindowCentring::asking() {
    if (FAsking) {
        return *FAsking;
    }
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || !x11::framesAnnounced(connection)) {
        return *(FAsking = Asking::Unframed);
    }
    if (x11::frameRequestsGoUnanswered(connection)) {
        return *(FAsking = Asking::Unanswered);
    }
    // Created where it is to be shown (see Form::setVisible), not yet mapped: the window
    // manager is asked about a window it has not seen.
    if (!FWindow->testAttribute(Qt::WA_WState_Created)) {
        centre();
    }
    const auto window = static_cast<std::uint32_t>(FWindow->winId());
    if (!x11::requestFrameExtents(connection, window)) {
        return *(FAsking = Asking::Unanswered);
    }
    FExtentsAtom = x11::frameExtentsAtom(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return *(FAsking = Asking::Waiting);
}

void WindowCentring::show(std::function<void()> show, std::function<void()> afterShow) {
    if (FShow) {
        FShow = std::move(show);
        FAfterShow = std::move(afterShow);
        return;
    }
    if (FShownOnce) {
        show();
        afterShow();
        return;
    }
    FShownOnce = true;
    FShow = std::move(show);
    FAfterShow = std::move(afterShow);
    switch (asking()) {
    case Asking::Unframed:
        showUnframed();
        return;
    case Asking::Unanswered:
        showUnanswered();
        return;
    case Asking::Waiting:
        if (FAnswer) {
            showAnswered(*std::exchange(FAnswer, std::nullopt));
        } else if (FExtentsAtom != 0) {
            FAnswerWait.start();
        } else {
            showUnanswered();
        }
        return;
    }
}

void WindowCentring::cancel() {
    // Only a show waiting is dropped: a question asked before the first show stays asked.
    if (FShow) {
        stopWaiting();
        FShow = nullptr;
        FAfterShow = nullptr;
    }
}

void WindowCentring::runShow() {
    std::exchange(FShow, nullptr)();
    std::exchange(FAfterShow, nullptr)();
}

void WindowCentring::stopWaiting() {
    FAnswerWait.stop();
    if (FExtentsAtom != 0) {
        FExtentsAtom = 0;
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
}

bool WindowCentring::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (FExtentsAtom == 0 || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->atom != FExtentsAtom || notify->window != FWindow->winId() ||
        notify->state != XCB_PROPERTY_NEW_VALUE) {
        return false;
    }
    // The toolkit reads the notification too; the window is shown once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            xcb_connection_t* connection = x11Connection();
            const auto extents =
                connection != nullptr && FExtentsAtom != 0
                    ? x11::frameExtents(connection, static_cast<std::uint32_t>(FWindow->winId()))
                    : std::nullopt;
            if (extents) {
                stopWaiting();
                if (FShow) {
                    showAnswered(*extents);
                } else {
                    // Asked before the first show, which places the window on this answer.
                    FAnswer = extents;
                }
            }
        },
        Qt::QueuedConnection);
    return false;
}

void WindowCentring::showAnswered(const x11::FrameExtents& extents) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QMargins frame(extents.left, extents.top, extents.right, extents.bottom);
        const QPoint outer = centredFrame(screen->geometry(), FWindow->size().grownBy(frame));
        // Moved by the client's own position, which the toolkit then asks the window manager to
        // keep (static gravity), whether or not it already counts the frame the window manager
        // announced.
        const QPoint client = outer + QPoint(frame.left(), frame.top());
        FWindow->move(client -
                      (FWindow->geometry().topLeft() - FWindow->frameGeometry().topLeft()));
    }
    runShow();
}

void WindowCentring::showUnanswered() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || compositorPlaces()) {
        // A compositor's window manager for Xwayland is not held back by a server grab, and the
        // window was left unplaced for it (centre()): KWin centres a new window itself.
        runShow();
        return;
    }
    // The window manager frames the window only when it is mapped. Centred as if it had no
    // frame, with centre gravity the frame's centre goes where the client's would have been.
    // The toolkit writes its own gravity as it maps the window, so the window manager is held
    // until that is changed, and no longer: every other client waits as long.
    centre();
    const auto window = static_cast<std::uint32_t>(FWindow->winId());
    {
        const x11::ServerGrab grab(connection);
        std::exchange(FShow, nullptr)();
        x11::setCentreGravity(connection, window);
    }
    std::exchange(FAfterShow, nullptr)();
}

void WindowCentring::showUnframed() {
    // Created first, so that a frame the platform knows of already counts.
    FWindow->winId();
    centre();
    runShow();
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
