// A fixed window's own frame: the style draws the title bar as it draws any (CC_TitleBar), and
// the compositor moves and minimises the window when the bar asks it to.
#include "platform/desktop/WindowFrame.h"

#include "platform/desktop/FrameAccessible.h"
#include "platform/desktop/Wayland.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace platform::desktop {
namespace {

// The compositor answers its registry in well under a millisecond; one that takes longer than
// this is taken to draw frames, and Qt's own frame stays.
constexpr std::chrono::milliseconds kRegistryWait{1000};

// Room above and below the title's text inside the bar.
constexpr int kTitlePadding = 4;

// The buttons the bar may show. Maximise is never one of them: the window has a fixed size.
constexpr Qt::WindowFlags kBarFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

bool isButton(QStyle::SubControl control) {
    return control == QStyle::SC_TitleBarMinButton || control == QStyle::SC_TitleBarCloseButton;
}

} // namespace

bool WindowFrame::wanted() {
    // Qt's Wayland plugins are "wayland" and its variants ("wayland-egl" and the like).
    static const bool wanted =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        wayland::compositorDrawsFrames(kRegistryWait) == std::optional<bool>(false);
    return wanted;
}

WindowFrame* WindowFrame::install(QWidget* window) {
    // Not yet created, the window takes its flags when it is; setWindowFlags() would reparent it
    // and throw the tab order of its children away.
    Q_ASSERT(!window->testAttribute(Qt::WA_WState_Created));
    window->overrideWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto* frame = new WindowFrame(window);
    const int top = frame->topThickness();
    const QMargins margins = window->contentsMargins();
    window->setContentsMargins(margins.left() + kBorder, margins.top() + top,
                               margins.right() + kBorder, margins.bottom() + kBorder);
    if (window->layout() == nullptr) {
        for (QWidget* child : children) {
            if (!child->isWindow()) {
                child->move(child->pos() + QPoint(kBorder, top));
            }
        }
        window->resize(window->size().grownBy(QMargins(kBorder, top, kBorder, kBorder)));
    }
    frame->setGeometry(window->rect());
    return frame;
}

WindowFrame::WindowFrame(QWidget* window) : QWidget(window), FWindow(window) {
    installFrameAccessible();
    setObjectName(QStringLiteral("orvalis_window_frame"));
    // The window's own font in bold, as the desktops' own bars draw a title; the desktop's title
    // font is a heading's, half as large again. Every field is set, so that the title keeps the
    // font the bar is measured in below whatever the window's font becomes.
    QFont title = window->font();
    title.setBold(true);
    title.setResolveMask(QFont::AllPropertiesResolved);
    setFont(title);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Measured once: the window's contents margins hold the bar from now on.
    QStyleOptionTitleBar option;
    initOption(option);
    FBarHeight = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this),
                          fontMetrics().height() + 2 * kTitlePadding);
    lower();
    window->installEventFilter(this);
}

int WindowFrame::topThickness() const {
    return kBorder + FBarHeight;
}

// The bar reaches under the border, which is drawn over the bar's own outline and its rounded
// corners: one edge all round, as a window manager's frame has.
QRect WindowFrame::barRect() const {
    return QRect(0, 0, width(), kBorder + FBarHeight);
}

QString WindowFrame::title() const {
    // The title Qt gave the window's handle, which it sends the compositor too: a literal "[*]"
    // is given doubled, and Qt has already read it. The handle is made before the first paint.
    const QWindow* handle = FWindow->windowHandle();
    return handle != nullptr ? handle->title() : QString();
}

void WindowFrame::initOption(QStyleOptionTitleBar& option) const {
    option.initFrom(this);
    option.text = title();
    option.icon = FWindow->windowIcon();
    Qt::WindowFlags flags = FWindow->windowFlags() & kBarFlags;
    // Qt gives a window with a minimise button a system menu too, and the style draws a close
    // button for any system menu; only a window that asks to be closable offers the close.
    if (!flags.testFlag(Qt::WindowCloseButtonHint)) {
        flags &= ~Qt::WindowSystemMenuHint;
    }
    option.titleBarFlags = flags | Qt::Window;
    option.titleBarState = 0;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = FPressed != QStyle::SC_None ? FPressed : FHovered;
    if (FWindow->isActiveWindow()) {
        option.state |= QStyle::State_Active;
        option.titleBarState |= QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Active);
    } else {
        option.state &= ~QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
    }
    if (FPressed != QStyle::SC_None && FPressed == FHovered) {
        option.state |= QStyle::State_Sunken;
    } else if (FHovered != QStyle::SC_None) {
        option.state |= QStyle::State_MouseOver;
    }
}

QRect WindowFrame::controlRect(QStyle::SubControl control) const {
    QStyleOptionTitleBar option;
    initOption(option);
    option.rect = barRect();
    if (control != QStyle::SC_TitleBarLabel && control != QStyle::SC_TitleBarSysMenu &&
        !isButton(control)) {
        return {};
    }
    // The common style places a control whether or not the flags show it; the flags decide.
    const Qt::WindowFlags flags = option.titleBarFlags;
    if ((control == QStyle::SC_TitleBarMinButton &&
         !flags.testFlag(Qt::WindowMinimizeButtonHint)) ||
        (control == QStyle::SC_TitleBarCloseButton && !flags.testFlag(Qt::WindowSystemMenuHint)) ||
        (control == QStyle::SC_TitleBarSysMenu && !flags.testFlag(Qt::WindowSystemMenuHint))) {
        return {};
    }
    return style()->subControlRect(QStyle::CC_TitleBar, &option, control, this);
}

QList<QStyle::SubControl> WindowFrame::buttons() const {
    QList<QStyle::SubControl> shown;
    for (const QStyle::SubControl button :
         {QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarCloseButton}) {
        if (!controlRect(button).isEmpty()) {
            shown << button;
        }
    }
    return shown;
}

QStyle::SubControl WindowFrame::controlAt(const QPoint& position) const {
    if (!barRect().contains(position)) {
        return QStyle::SC_None;
    }
    for (const QStyle::SubControl button : buttons()) {
        if (controlRect(button).contains(position)) {
            return button;
        }
    }
    return QStyle::SC_TitleBarLabel;
}

void WindowFrame::activate(QStyle::SubControl button) {
    if (!buttons().contains(button)) {
        return;
    }
    if (button == QStyle::SC_TitleBarMinButton) {
        FWindow->showMinimized();
    } else if (button == QStyle::SC_TitleBarCloseButton) {
        // The same close as the compositor's or Alt+F4: the window may still refuse it.
        FWindow->close();
    }
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWindow) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(FWindow->rect());
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void WindowFrame::resizeEvent(QResizeEvent* event) {
    // The frame lies over the whole window, but only its bar and border are the frame's: a press
    // on the client area they surround is the window's own, as under a compositor's frame.
    const QRect client = rect().adjusted(kBorder, topThickness(), -kBorder, -kBorder);
    setMask(QRegion(rect()).subtracted(QRegion(client)));
    QWidget::resizeEvent(event);
}

void WindowFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTitleBar option;
    initOption(option);
    option.rect = barRect();
    style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);

    // Filled rather than stroked: a pen's line lies half a pixel off the edge at a scale other
    // than 1, and left the screen's outermost pixels on the right and bottom unpainted.
    const QPalette::ColorGroup group =
        FWindow->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor border = palette().color(group, QPalette::Shadow);
    const QRegion edge =
        QRegion(rect()).subtracted(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder));
    for (const QRect& part : edge) {
        painter.fillRect(part, border);
    }
}

void WindowFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QStyle::SubControl control = controlAt(event->position().toPoint());
    event->accept();
    if (isButton(control)) {
        FPressed = control;
        FHovered = control;
        update();
    } else if (control != QStyle::SC_None && FWindow->windowHandle() != nullptr) {
        // The compositor moves the window; the program never learns where it is.
        FWindow->windowHandle()->startSystemMove();
    }
}

void WindowFrame::mouseMoveEvent(QMouseEvent* event) {
    QStyle::SubControl control = controlAt(event->position().toPoint());
    if (!isButton(control)) {
        control = QStyle::SC_None;
    }
    if (control != FHovered) {
        FHovered = control;
        update();
    }
    event->accept();
}

void WindowFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FPressed == QStyle::SC_None) {
        event->ignore();
        return;
    }
    event->accept();
    const QStyle::SubControl pressed = FPressed;
    FPressed = QStyle::SC_None;
    update();
    if (controlAt(event->position().toPoint()) == pressed) {
        activate(pressed);
    }
}

void WindowFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    // A frame's double click would maximise; this window keeps its size.
    event->accept();
}

void WindowFrame::leaveEvent(QEvent* event) {
    if (FHovered != QStyle::SC_None) {
        FHovered = QStyle::SC_None;
        update();
    }
    QWidget::leaveEvent(event);
}

} // namespace platform::desktop
