// Where a window is centred on the screen: its outer frame, on the primary screen, placed
// before the window is first mapped from the frame the window manager says it will add.
//
// The first show takes one of these paths, by window manager (the README points here):
//
// | window manager          | path                                      | why                   |
// |-------------------------|-------------------------------------------|-----------------------|
// | openbox, mutter, xfwm4; | asked while the form is built; mapped on  | they answer within a  |
// | mutter's Xwayland       | the answer, the frame centred from it (at | few milliseconds      |
// |                         | once if it came before the show)          |                       |
// | KWin (X11)              | centred without a frame, with centre      | it announces frames   |
// |                         | gravity, at once; the server grabbed      | but never answers for |
// |                         | across the map and the gravity only       | a window not framed   |
// | another that announces  | the same, kFrameAnswerWait (250 ms) after | only the time tells   |
// | frames, gives no answer | the show; left to the compositor on a     | it from a slow one    |
// |                         | compositor's Xwayland                     |                       |
// | i3; sway's and Weston's | centred without a frame before the window | they announce no      |
// | Xwayland; none at all   | is created, again at the first exposure   | frames; Weston takes  |
// |                         | if a frame counts by then                 | no later move         |
// | KWin's Xwayland         | left to KWin                              | it centres a new      |
// |                         |                                           | window itself         |
// | native Wayland          | left to the compositor                    | a client has no say   |
#pragma once

#include "platform/desktop/X11.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace platform::desktop {

// Where an outer frame of size OUTER has its top-left corner when it is centred on AREA
// (rounded down); never past AREA's top or left edge, so that a frame larger than the screen
// keeps its title bar on it.
QPoint centredFrame(const QRect& area, const QSize& outer);

// Made by a form whose layout asks for poScreenCenter, and owned by it.
class WindowCentring : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WindowCentring(QWidget* window);
    ~WindowCentring() override;

    // Moves the window so that its outer frame, as far as it is known, is centred on the
    // primary screen; never past the screen's top or left edge. A window not yet created on a
    // compositor's Xwayland whose window manager announces frames is not moved: the frame is
    // placed when it is shown, or by the compositor.
    void centre();

    // Asks, before the first show, what show() would ask: on X11 which frame the window
    // manager will add, for which the window is created, centred as far as known. The answer
    // then comes while the caller goes on building the window, instead of after the show has
    // asked. The window's size and flags must be final by then.
    void ask();

    // Shows the window through SHOW (which maps it), centred, then runs AFTERSHOW, with nothing
    // held: what the window still needs before it is first painted, and may do while the window
    // manager frames it. The first time, on X11 the window manager is asked first which frame it
    // will add (unless ask() has), and SHOW runs once it has answered, or at once where it is
    // known not to answer: the window appears where it stays, and the window's thread never
    // waits for the answer. Later shows run both at once.
    void show(std::function<void()> show, std::function<void()> afterShow);

    // Drops a show still waiting for the window manager's answer (the window is hidden again).
    void cancel();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The first show's path, by what the window manager has said about frames.
    enum class Asking {
        Unframed,   // no X11, or a window manager that announces no frames
        Unanswered, // one that announces frames and is known not to answer, or cannot be asked
        Waiting,    // asked, the answer not yet read
    };
    Asking asking();
    // Runs the show waiting, then what follows it.
    void runShow();
    void showAnswered(const x11::FrameExtents& extents);
    void showUnanswered();
    void stopWaiting();
    // The window is centred as if it had no frame, and once more at its first exposure if it
    // has one by then.
    void showUnframed();

    static xcb_connection_t* x11Connection();
    // Whether the window runs on a compositor's Xwayland whose window manager announces frames.
    static bool compositorPlaces();

    QWidget* const FWindow;
    bool FShownOnce = false;
    std::function<void()> FShow;      // a show waiting for the window manager's answer
    std::function<void()> FAfterShow; // what runs after it
    QTimer FAnswerWait;
    std::uint32_t FExtentsAtom = 0;
    std::optional<Asking> FAsking;
    std::optional<x11::FrameExtents> FAnswer; // an answer read before the first show
    bool FPending = false;                    // a correction at the first exposure
};

} // namespace platform::desktop
