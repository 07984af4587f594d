// Where a window is centred on the screen: its outer frame, on the primary screen, placed
// before the window is first mapped from the frame the window manager says it will add.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
struct xcb_connection_t;

namespace platform::desktop {

// Where an outer frame of size OUTER has its top-left corner when it is centred on AREA
// (rounded down); never past AREA's top or left edge, so that a frame larger than the screen
// keeps its title bar on it.
QPoint centredFrame(const QRect& area, const QSize& outer);

// Made by a form whose layout asks for poScreenCenter, and owned by it.
class WindowCentring : public QObject {
public:
    explicit WindowCentring(QWidget* window);

    // Moves the window so that its outer frame, as far as it is known, is centred on the
    // primary screen; never past the screen's top or left edge. A window not yet created on a
    // compositor's Xwayland whose window manager announces frames is not moved: the frame is
    // placed when it is shown, or by the compositor.
    void centre();

    // centre(), for a window being shown but not yet mapped. On X11 the window manager is
    // asked first which frame it will add, and the frame is centred from its answer, so that
    // the window appears where it stays. Without an answer the window is centred again once it
    // is on screen, if the frame is known then.
    void centreShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the unmapped window from the frame the X11 window manager announces for it, or
    // leaves it to the window manager to centre; false when neither is so.
    bool placeInAnnouncedFrame();

    static xcb_connection_t* x11Connection();
    // Whether the window runs on a compositor's Xwayland whose window manager announces frames.
    static bool compositorPlaces();

    QWidget* const FWindow;
    bool FPending = false;
};

} // namespace platform::desktop
