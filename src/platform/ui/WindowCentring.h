// Where a window is centred on the screen: its outer frame, on the primary screen, before it
// is first mapped and once more when the window manager has framed it.
#pragma once

#include <QObject>

class QWidget;

namespace platform::ui {

// Made by a form whose layout asks for poScreenCenter, and owned by it.
class WindowCentring : public QObject {
public:
    explicit WindowCentring(QWidget* window);

    // Moves the window so that its outer frame, as far as it is known, is centred on the
    // primary screen; never past the screen's top or left edge.
    void centre();

    // centre(), for a window being shown. Before the window manager has framed the window its
    // frame's size is unknown; then the window is centred again once it is on screen, when
    // the frame is known.
    void centreShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* const FWindow;
    bool FPending = false;
};

} // namespace platform::ui
