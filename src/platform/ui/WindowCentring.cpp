// Centring a window's frame on the primary screen.
#include "platform/ui/WindowCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::ui {

WindowCentring::WindowCentring(QWidget* window) : QObject(window), FWindow(window) {}

void WindowCentring::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize outer = FWindow->frameGeometry().size();
    FWindow->move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                  area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

void WindowCentring::centreShown() {
    centre();
    if (FWindow->frameGeometry().size() == FWindow->size() && FWindow->windowHandle() != nullptr) {
        FPending = true;
        FWindow->windowHandle()->installEventFilter(this);
    }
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

} // namespace platform::ui
