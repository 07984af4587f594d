// The frame the program draws itself around its windows where no one else draws a fitting one:
// a title bar in the style's own look, and a thin border.
#pragma once

#include <QWidget>

class QStyleOptionTitleBar;
class QToolButton;

namespace platform::desktop {

// Natively on a Wayland compositor that draws no frames, Qt draws one itself, and that frame
// maximises and resizes any window. A fixed window gets this one instead, and so does Qt's file
// dialog, so that every window of the program wears the same (the dialog keeps its size grip):
// the window icon and its title, a minimise button when the window's flags ask for one, a close
// button when they ask for a close button, never a maximise button, no edge to resize by. The
// buttons are real buttons, as a dock widget's title has, so that screen readers find and press
// them; like those they take no keyboard focus, and the window's tab order stays its own. Dragging
// the bar moves the window; a double click on it does nothing. The window's client area keeps its
// size: the frame is added around it, and a press there is the window's, not the frame's.
class WindowFrame : public QWidget {
    Q_OBJECT

public:
    // Whether the windows get this frame here: only natively on Wayland when the compositor
    // offers to draw no frame (asked once, on the first call).
    static bool wanted();

    // Makes WINDOW (a top-level not yet created) frameless and puts the frame around it. A window
    // with a layout keeps its layout inside the frame; the children of one without a layout
    // move by the frame's top-left thickness, and the window grows by the whole frame.
    static WindowFrame* install(QWidget* window);

    // The frame's thickness above the client area (border and bar) and on the other sides.
    int topThickness() const;
    int border() const { return kBorder; }

    // The text the bar shows: the window's title as Qt shows it; empty until the window is
    // created.
    QString title() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static constexpr int kBorder = 1;

    explicit WindowFrame(QWidget* window);

    QRect barRect() const;
    void initOption(QStyleOptionTitleBar& option) const;
    void placeButtons();
    void nameButtons();

    QWidget* FWindow;
    int FBarHeight = 0;
    QToolButton* FMinimize;
    QToolButton* FClose;
};

} // namespace platform::desktop
