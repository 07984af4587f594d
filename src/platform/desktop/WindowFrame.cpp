// A fixed window's own frame: the style draws the title bar as it draws any (CC_TitleBar), and
// the compositor moves and minimises the window when the bar asks it to.
#include "platform/desktop/WindowFrame.h"

#include "platform/desktop/Wayland.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <QToolButton>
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

WindowFrame::WindowFrame(QWidget* window)
    : QWidget(window), FWindow(window), FMinimize(new QToolButton(this)),
      FClose(new QToolButton(this)) {
    setObjectName(QStringLiteral("orvalis_window_frame"));
    // The window's own font in bold, as the desktops' own bars draw a title; the desktop's title
    // font is a heading's, half as large again. Every field is set, so that the title keeps the
    // font the bar is measured in below whatever the window's font becomes.
    QFont title = window->font();
    title.setBold(true);
    title.setResolveMask(QFont::AllPropertiesResolved);
    setFont(title);
    setFocusPolicy(Qt::NoFocus);
    // Measured once: the window's contents margins hold the bar from now on.
    QStyleOptionTitleBar option;
    initOption(option);
    FBarHeight = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this),
                          fontMetrics().height() + 2 * kTitlePadding);

    FMinimize->setObjectName(QStringLiteral("orvalis_frame_minimize"));
    FClose->setObjectName(QStringLiteral("orvalis_frame_close"));
    for (QToolButton* button : {FMinimize, FClose}) {
        // Out of the window's tab order, as a frame's buttons are: the keyboard closes and
        // minimises through the compositor's keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
    }
    // The window's close, as the compositor's or Alt+F4 would ask for it: it may be refused.
    connect(FMinimize, &QToolButton::clicked, window, &QWidget::showMinimized);
    connect(FClose, &QToolButton::clicked, window, &QWidget::close);
    nameButtons();
    placeButtons();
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
    option.rect = barRect();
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
    // The style leaves room for the buttons the flags name; the tool buttons lie there.
    option.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarSysMenu;
    option.activeSubControls = QStyle::SC_None;
    if (FWindow->isActiveWindow()) {
        option.state |= QStyle::State_Active;
        option.titleBarState |= QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Active);
    } else {
        option.state &= ~QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
    }
}

void WindowFrame::placeButtons() {
    QStyleOptionTitleBar option;
    initOption(option);
    const struct {
        QToolButton* button;
        QStyle::SubControl control;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {FMinimize, QStyle::SC_TitleBarMinButton, QStyle::SP_TitleBarMinButton},
        {FClose, QStyle::SC_TitleBarCloseButton, QStyle::SP_TitleBarCloseButton},
    };
    for (const auto& [button, control, icon] : buttons) {
        // The style gives no place to a button the option's flags leave out.
        const QRect place = style()->subControlRect(QStyle::CC_TitleBar, &option, control, this);
        button->setIcon(style()->standardIcon(icon, &option, this));
        button->setGeometry(place);
        button->setVisible(!place.isEmpty());
    }
}

void WindowFrame::nameButtons() {
    // A screen reader reads the name; a pointer that rests on the button shows the tip.
    FMinimize->setAccessibleName(tr("Minimize"));
    FMinimize->setToolTip(tr("Minimize"));
    FClose->setAccessibleName(tr("Close"));
    FClose->setToolTip(tr("Close"));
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
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
        update();
        break;
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        placeButtons();
        update();
        break;
    case QEvent::LanguageChange:
        nameButtons();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void WindowFrame::resizeEvent(QResizeEvent* event) {
    // The frame lies over the whole window, but only its bar and border are the frame's: a press
    // on the client area they surround is the window's own, as under a compositor's frame.
    const QRect client = rect().adjusted(kBorder, topThickness(), -kBorder, -kBorder);
    setMask(QRegion(rect()).subtracted(QRegion(client)));
    placeButtons();
    QWidget::resizeEvent(event);
}

void WindowFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTitleBar option;
    initOption(option);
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
    // The buttons take their own presses; the rest of the bar moves the window.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (barRect().contains(event->position().toPoint()) && FWindow->windowHandle() != nullptr) {
        // The compositor moves the window; the program never learns where it is.
        FWindow->windowHandle()->startSystemMove();
    }
}

void WindowFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    // A frame's double click would maximise; this window keeps its size.
    event->accept();
}

} // namespace platform::desktop
