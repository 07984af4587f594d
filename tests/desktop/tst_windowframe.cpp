// The frame a fixed window draws itself where the compositor draws none: which buttons its title
// bar offers for each set of window flags and what they do, found by clicking the whole bar as a
// user could and through a screen reader's view of the window; the client area it leaves; the
// title it shows; the bar's active look; the buttons' names in the user's language.
#include "platform/desktop/WindowFrame.h"
#include "platform/ui/Form.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Translations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace platform::desktop;
using platform::ui::StatusBar;
using platform::ui::Translations;

namespace {

// A top-level window that records what the frame did to it. It can refuse to close, as the
// main window does while it computes.
class Client : public QWidget {
public:
    explicit Client(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

    int closeEvents = 0;
    bool refuseClose = false;
    int minimisations = 0;
    bool maximised = false;
    // Where the window itself was pressed, not one of its children.
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        presses << event->position().toPoint();
        QWidget::mousePressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        ++closeEvents;
        event->setAccepted(!refuseClose);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            minimisations += windowState().testFlag(Qt::WindowMinimized) ? 1 : 0;
            maximised = maximised || windowState().testFlag(Qt::WindowMaximized) ||
                        windowState().testFlag(Qt::WindowFullScreen);
        }
        QWidget::changeEvent(event);
    }
};

// The flags the program's fixed windows ask for, before the frame makes them frameless.
constexpr Qt::WindowFlags kTitled = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags kClosable = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Puts the frame around a 321 x 130 window fixed at its size, as the form does, and shows it.
WindowFrame* framedAndShown(QWidget& window) {
    window.resize(321, 130);
    WindowFrame* frame = WindowFrame::install(&window);
    window.setFixedSize(window.size());
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? frame : nullptr;
}

void showAgain(QWidget& window) {
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Runs ON_PAINT as WIDGET is about to paint.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> onPaint) : FOnPaint(std::move(onPaint)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            FOnPaint();
            FOnPaint = [] {};
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnPaint;
};

// A click where the user clicks: at POSITION in the window as the platform delivers it, so that
// the window finds the widget there as it does for the pointer.
void clickAt(QWidget& window, const QPoint& position) {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, position);
}

// The buttons a screen reader finds anywhere under INTERFACE and can see, in the tree's order.
QList<QAccessibleInterface*> visibleButtons(QAccessibleInterface* interface) {
    QList<QAccessibleInterface*> found;
    for (int index = 0; index < interface->childCount(); ++index) {
        QAccessibleInterface* child = interface->child(index);
        if (child == nullptr || child->state().invisible) {
            continue;
        }
        if (child->role() == QAccessible::Button) {
            found << child;
        }
        found << visibleButtons(child);
    }
    return found;
}

// What a screen reader finds at POSITION on the screen, asking from WINDOW down, as readers do.
QAccessibleInterface* readerFindsAt(QWidget& window, const QPoint& position) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&window);
    while (QAccessibleInterface* deeper = found->childAt(position.x(), position.y())) {
        found = deeper;
    }
    return found;
}

} // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void barOffersWhatTheFlagsAsk_data();
    void barOffersWhatTheFlagsAsk();
    void closeButtonAsksTheWindow();
    void frameTakesOnlyItsBarAndBorder();
    void clientAreaKeepsItsSize();
    void layoutStaysInsideTheFrame_data();
    void layoutStaysInsideTheFrame();
    void titleInTheWindowsFont_data();
    void titleInTheWindowsFont();
    void titleAsTheWindowShowsIt_data();
    void titleAsTheWindowShowsIt();
    void barShowsWhetherTheWindowIsActive();
    void borderRunsAllRound();
    void screenReadersPressTheBarsButtons_data();
    void screenReadersPressTheBarsButtons();
    void buttonsNamedInTheUsersLanguage_data();
    void buttonsNamedInTheUsersLanguage();
};

void WindowFrameTest::initTestCase() {
    // A window the close button closed is shown again for the next click.
    QApplication::setQuitOnLastWindowClosed(false);
}

void WindowFrameTest::barOffersWhatTheFlagsAsk_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("minimises");
    QTest::addColumn<bool>("closes");

    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const char* const side = direction == Qt::LeftToRight ? "" : ", right to left";
        QTest::addRow("main window: biSystemMenu|biMinimize%s", side)
            << direction << (Qt::Window | kTitled | kClosable | Qt::WindowMinimizeButtonHint)
            << true << true;
        QTest::addRow("all three border icons: still no maximise%s", side)
            << direction
            << (Qt::Window | kTitled | kClosable | Qt::WindowMinimizeButtonHint |
                Qt::WindowMaximizeButtonHint)
            << true << true;
        QTest::addRow("biMinimize alone%s", side)
            << direction << (Qt::Window | kTitled | Qt::WindowMinimizeButtonHint) << true << false;
        QTest::addRow("digest box: closable dialog%s", side)
            << direction << (Qt::Dialog | kTitled | kClosable) << false << true;
        QTest::addRow("question: no button at all%s", side)
            << direction << (Qt::Dialog | kTitled) << false << false;
    }
}

// Every pixel of the bar is clicked once, and every fourth one double-clicked: what happens to
// the window is what the flags ask for, and nothing maximises it or changes its size. The
// buttons are found where the clicks found them: at the bar's end where lines of text end, the
// close button outermost.
void WindowFrameTest::barOffersWhatTheFlagsAsk() {
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, minimises);
    QFETCH(bool, closes);

    Client window(flags);
    window.setLayoutDirection(direction);
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);
    QVERIFY2(window.windowFlags().testFlag(Qt::FramelessWindowHint),
             "the platform's own frame would still be drawn");
    const QSize size = window.size();
    const int middle = frame->border() + (frame->topThickness() - frame->border()) / 2;
    QList<int> minimisedAt;
    QList<int> closedAt;
    for (int x = 0; x < window.width(); ++x) {
        const int minimisations = window.minimisations;
        const int closeEvents = window.closeEvents;
        clickAt(window, QPoint(x, middle));
        if (!window.isVisible() || window.isMinimized()) {
            showAgain(window);
        }
        if (x % 4 == 0) {
            QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(x, middle));
            if (!window.isVisible() || window.isMinimized()) {
                showAgain(window);
            }
        }
        if (window.minimisations != minimisations) {
            minimisedAt << x;
        }
        if (window.closeEvents != closeEvents) {
            closedAt << x;
        }
    }
    QVERIFY2(window.presses.isEmpty(), "a press on the bar went past it to the window");
    QCOMPARE(!minimisedAt.isEmpty(), minimises);
    QCOMPARE(!closedAt.isEmpty(), closes);
    const bool leftToRight = direction == Qt::LeftToRight;
    for (const int x : minimisedAt + closedAt) {
        QVERIFY2(leftToRight ? x > window.width() / 2 : x < window.width() / 2,
                 qPrintable(QStringLiteral("a button at %1 of %2").arg(x).arg(window.width())));
    }
    if (minimises && closes) {
        QVERIFY2(leftToRight ? closedAt.first() > minimisedAt.last()
                             : closedAt.last() < minimisedAt.first(),
                 "the close button is not the outermost");
    }
    QVERIFY2(!window.maximised, "a click on the bar maximised the window");
    QCOMPARE(window.size(), size);
}

// The close button closes as the compositor's close does: through the window's close event,
// which may refuse it.
void WindowFrameTest::closeButtonAsksTheWindow() {
    Client window(Qt::Window | kTitled | kClosable);
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);
    const QList<QAccessibleInterface*> buttons =
        visibleButtons(QAccessible::queryAccessibleInterface(&window));
    QCOMPARE(buttons.size(), 1);
    const QPoint close = window.mapFromGlobal(buttons.first()->rect().center());
    QWindow* handle = window.windowHandle();

    window.refuseClose = true;
    clickAt(window, close);
    QCOMPARE(window.closeEvents, 1);
    QVERIFY2(window.isVisible(), "a refused close closed the window");

    // A press that leaves the button before the release is no click.
    window.refuseClose = false;
    const QPoint away(window.width() / 2, close.y());
    QTest::mousePress(handle, Qt::LeftButton, {}, close);
    QTest::mouseMove(handle, away);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, away);
    QCOMPARE(window.closeEvents, 1);

    clickAt(window, close);
    QCOMPARE(window.closeEvents, 2);
    QVERIFY(!window.isVisible());
}

// A press on the frame is the frame's; anywhere inside it, on the client area, the window's own,
// as under a compositor's frame. Every pixel of a line down through the bar and of one across
// the borders is pressed, the edges of the client area included.
void WindowFrameTest::frameTakesOnlyItsBarAndBorder() {
    Client window(Qt::Window | kTitled | kClosable | Qt::WindowMinimizeButtonHint);
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);
    const QRect client = window.contentsRect();
    QCOMPARE(client.size(), QSize(321, 130));

    QList<QPoint> points;
    for (int y = 0; y < window.height(); ++y) {
        points << QPoint(client.center().x(), y);
    }
    for (int x = 0; x < window.width(); ++x) {
        points << QPoint(x, client.center().y());
    }
    for (const QPoint& point : points) {
        window.presses.clear();
        clickAt(window, point);
        const QList<QPoint> expected =
            client.contains(point) ? QList<QPoint>{point} : QList<QPoint>{};
        QVERIFY2(window.presses == expected,
                 qPrintable(QStringLiteral("pressed at %1,%2; the window got %3 presses")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(window.presses.size())));
    }
    QVERIFY(window.isVisible());
    QCOMPARE(window.closeEvents, 0);
}

// The main window's layout: its controls where the layout puts them, relative to a client area
// of 321 x 130 inside the frame; the status bar along the client area's bottom, not over the
// border; the controls on top of the frame, so that they take the clicks.
void WindowFrameTest::clientAreaKeepsItsSize() {
    Client window(Qt::Window | kTitled | kClosable | Qt::WindowMinimizeButtonHint);
    auto* button = new QPushButton(QStringLiteral("&Compute"), &window);
    button->setGeometry(240, 11, 75, 25);
    auto* status = new StatusBar(&window);
    status->setPanels({QStringLiteral("Width=100"), QStringLiteral("Width=50;Text=...")});
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);

    const int side = frame->border();
    const int top = frame->topThickness();
    QVERIFY2(top > side + QFontMetrics(frame->font()).height(), "the bar has no room for a title");
    QCOMPARE(window.size(), QSize(321 + 2 * side, 130 + top + side));
    QCOMPARE(window.contentsRect(), QRect(side, top, 321, 130));
    QCOMPARE(button->geometry(), QRect(240 + side, 11 + top, 75, 25));
    QCOMPARE(status->geometry(),
             QRect(side, top + 130 - StatusBar::DefaultHeight, 321, StatusBar::DefaultHeight));
    QCOMPARE(frame->geometry(), window.rect());
    QCOMPARE(window.childAt(button->geometry().center()), button);
    QCOMPARE(window.childAt(QPoint(window.width() / 2, top / 2)), frame);
}

using Dialog = std::function<std::unique_ptr<QDialog>()>;
Q_DECLARE_METATYPE(Dialog)

void WindowFrameTest::layoutStaysInsideTheFrame_data() {
    QTest::addColumn<Dialog>("make");
    QTest::addColumn<bool>("sizable");

    QTest::newRow("message box") << Dialog([] {
        return std::make_unique<QMessageBox>(QMessageBox::Information, QString(),
                                             QStringLiteral("0123456789ABCDEF"), QMessageBox::Ok);
    }) << false;
    // Qt's own file dialog, as the program opens it where the desktop brings none of its own.
    QTest::newRow("file dialog") << Dialog([] {
        auto dialog = std::make_unique<QFileDialog>();
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setSizeGripEnabled(true);
        return dialog;
    }) << true;
}

// A window laid out by a layout (a message box, the file dialog) keeps all of it below the bar
// and inside the border, and a box grows by the frame; the bar offers the close alone. The
// dialog, which can be resized, keeps the frame round it at its new size.
void WindowFrameTest::layoutStaysInsideTheFrame() {
    QFETCH(Dialog, make);
    QFETCH(bool, sizable);

    const std::unique_ptr<QDialog> plain = make();
    plain->show();
    QVERIFY(QTest::qWaitForWindowExposed(plain.get()));
    const std::unique_ptr<QDialog> framed = make();
    WindowFrame* frame = WindowFrame::install(framed.get());
    framed->show();
    QVERIFY(QTest::qWaitForWindowExposed(framed.get()));
    if (sizable) {
        // The file dialog opens at a size of Qt's own choosing, the frame inside it, but never
        // smaller than its layout needs.
        QCOMPARE(framed->size(), framed->size().expandedTo(framed->minimumSizeHint()));
    } else {
        QCOMPARE(framed->size(),
                 plain->size().grownBy(QMargins(frame->border(), frame->topThickness(),
                                                frame->border(), frame->border())));
    }

    const QList<QSize> sizes = sizable
                                   ? QList<QSize>{framed->size(), framed->size() + QSize(90, 70)}
                                   : QList<QSize>{framed->size()};
    for (const QSize& size : sizes) {
        framed->resize(size);
        QTRY_COMPARE(framed->size(), size);
        const QRect client = framed->rect().adjusted(frame->border(), frame->topThickness(),
                                                     -frame->border(), -frame->border());
        QCOMPARE(framed->contentsRect(), client);
        QCOMPARE(frame->geometry(), framed->rect());
        // Grown as the dialog laid itself out, the frame still leaves the client area to it.
        for (const QPoint& point : {client.topLeft(), client.topRight(), client.center(),
                                    client.bottomLeft(), client.bottomRight()}) {
            QVERIFY(framed->childAt(point) != frame);
        }
        QCOMPARE(framed->childAt(QPoint(client.center().x(), 0)), frame);
        for (const QWidget* child : framed->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // QDialog keeps its size grip at the window's corner, where a frame's grip would be.
            if (child != frame && child->isVisible() && !qobject_cast<const QSizeGrip*>(child)) {
                QVERIFY2(client.contains(child->geometry()), child->metaObject()->className());
            }
        }
        const QList<QAccessibleInterface*> buttons =
            visibleButtons(QAccessible::queryAccessibleInterface(frame));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(QAccessible::Name), QStringLiteral("Close"));
        const QRect close(framed->mapFromGlobal(buttons.first()->rect().topLeft()),
                          buttons.first()->rect().size());
        QVERIFY2(close.right() < framed->width() - frame->border() &&
                     close.right() > framed->width() - frame->topThickness() &&
                     close.bottom() < frame->topThickness(),
                 "the close button is not at the bar's end");
    }
}

void WindowFrameTest::titleInTheWindowsFont_data() {
    QTest::addColumn<QFont>("windowFont");

    QTest::newRow("the application's font") << QApplication::font();
    QFont pixels = QApplication::font();
    pixels.setPixelSize(11);
    QTest::newRow("a form's text height, in pixels") << pixels;
    QFont large = QApplication::font();
    large.setPointSize(24);
    QTest::newRow("a large font") << large;
    QFont serif(QStringLiteral("DejaVu Serif"), 10);
    QTest::newRow("another family") << serif;
}

// The title is drawn as the desktops' own bars draw one: in the window's font, bold, at the
// size of the window's text; the bar holds a line of it. A font the window takes later leaves
// the title in the font the bar was measured in.
void WindowFrameTest::titleInTheWindowsFont() {
    QFETCH(QFont, windowFont);

    QWidget window;
    window.setFont(windowFont);
    const WindowFrame* frame = WindowFrame::install(&window);
    const QFontInfo expected(window.font());
    const QFontInfo title(frame->font());
    QVERIFY(title.bold());
    QVERIFY(!QFontInfo(window.font()).bold());
    QCOMPARE(title.family(), expected.family());
    QCOMPARE(title.pixelSize(), expected.pixelSize());
    QCOMPARE(title.italic(), expected.italic());
    QVERIFY2(frame->topThickness() - frame->border() >= QFontMetrics(frame->font()).height(),
             "the bar is lower than a line of its title");

    QFont later = window.font();
    later.setPixelSize(3 * expected.pixelSize());
    window.setFont(later);
    QCOMPARE(QFontInfo(frame->font()).pixelSize(), expected.pixelSize());
}

void WindowFrameTest::titleAsTheWindowShowsIt_data() {
    QTest::addColumn<QString>("caption");

    QTest::newRow("caption") << "Orvalis";
    QTest::newRow("blank caption stays blank") << "";
    QTest::newRow("Qt's marker") << "a[*]b";
    QTest::newRow("the marker at the end") << "file [*]";
    QTest::newRow("the marker doubled") << "[*][*]";
    QTest::newRow("the marker thrice, apart") << "[*] [*]x[*]";
}

// A form's caption is its title as it stands, Qt's "[*]" marker included: the bar shows the title
// Qt gives the window, from the first paint on and after a new caption.
void WindowFrameTest::titleAsTheWindowShowsIt() {
    QFETCH(QString, caption);

    platform::ui::Form form;
    form.resize(321, 130);
    WindowFrame* frame = WindowFrame::install(&form);
    form.setCaption(caption);
    QString painted = QStringLiteral("(not painted)");
    PaintWatch watch(frame, [&] { painted = frame->title(); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(painted, caption);
    QCOMPARE(form.windowHandle()->title(), caption);

    form.setCaption(caption + QStringLiteral(" [*]"));
    QCOMPARE(frame->title(), caption + QStringLiteral(" [*]"));
}

// The bar looks different while its window has the keyboard, as a frame does.
void WindowFrameTest::barShowsWhetherTheWindowIsActive() {
    Client window(Qt::Window | kTitled | kClosable);
    window.setWindowTitle(QStringLiteral("Orvalis"));
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QImage active = frame->grab().toImage();

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window.isActiveWindow());
    const QImage inactive = frame->grab().toImage();
    QVERIFY2(active != inactive, "the bar looks the same whether its window is active or not");

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(frame->grab().toImage(), active);
}

// The border is drawn whole at any scale: every pixel of the screen's under the frame's border
// below the bar is the border's colour, and the client area begins right inside it.
void WindowFrameTest::borderRunsAllRound() {
    Client window(Qt::Window | kTitled | kClosable);
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);
    const QImage image = window.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QCOMPARE(image.size(), (QSizeF(window.size()) * ratio).toSize());
    qInfo("at %g screen pixels to the frame's", ratio);
    const QPalette::ColorGroup group =
        window.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QRgb border = frame->palette().color(group, QPalette::Shadow).rgb();
    const QRgb background = window.palette().color(group, QPalette::Window).rgb();
    QVERIFY(border != background);

    const int thickness = qRound(frame->border() * ratio);
    const int top = qRound(frame->topThickness() * ratio);
    const auto at = [&](int x, int y) {
        return QStringLiteral("at %1,%2 of %3 x %4")
            .arg(x)
            .arg(y)
            .arg(image.width())
            .arg(image.height());
    };
    for (int y = top; y < image.height(); ++y) {
        for (int inset = 0; inset < thickness; ++inset) {
            for (const int x : {inset, image.width() - 1 - inset}) {
                QVERIFY2(image.pixel(x, y) == border, qPrintable(at(x, y)));
            }
        }
        if (y < image.height() - thickness) {
            for (const int x : {thickness, image.width() - 1 - thickness}) {
                QVERIFY2(image.pixel(x, y) == background, qPrintable(at(x, y)));
            }
        }
    }
    for (int x = 0; x < image.width(); ++x) {
        for (int inset = 0; inset < thickness; ++inset) {
            QVERIFY2(image.pixel(x, image.height() - 1 - inset) == border,
                     qPrintable(at(x, image.height() - 1 - inset)));
            QVERIFY2(image.pixel(x, inset) == border, qPrintable(at(x, inset)));
        }
    }
}

void WindowFrameTest::screenReadersPressTheBarsButtons_data() {
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("main window") << (Qt::Window | kTitled | kClosable |
                                     Qt::WindowMinimizeButtonHint)
                                 << QStringList{QStringLiteral("Minimize"),
                                                QStringLiteral("Close")};
    QTest::newRow("minimise alone") << (Qt::Window | kTitled | Qt::WindowMinimizeButtonHint)
                                    << QStringList{QStringLiteral("Minimize")};
    QTest::newRow("digest box") << (Qt::Dialog | kTitled | kClosable)
                                << QStringList{QStringLiteral("Close")};
    QTest::newRow("question") << (Qt::Dialog | kTitled) << QStringList{};
}

// A screen reader finds the buttons the bar shows among the window's, named, in the bar on the
// screen, and again where it asks what lies at a point; pressed by the reader they do what a
// click does. The close is the window's to refuse, as a click's is.
void WindowFrameTest::screenReadersPressTheBarsButtons() {
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(QStringList, names);

    Client window(flags);
    window.refuseClose = true;
    // Away from the screen's origin, where the bar's and the screen's coordinates would agree.
    window.move(57, 43);
    WindowFrame* frame = framedAndShown(window);
    QVERIFY(frame != nullptr);
    const QRect barOnScreen(frame->mapToGlobal(QPoint(0, 0)),
                            QSize(frame->width(), frame->topThickness()));
    QCOMPARE(barOnScreen.topLeft(), QPoint(57, 43));

    const QList<QAccessibleInterface*> buttons =
        visibleButtons(QAccessible::queryAccessibleInterface(&window));
    QStringList found;
    for (QAccessibleInterface* button : buttons) {
        found << button->text(QAccessible::Name);
    }
    QCOMPARE(found, names);
    for (QAccessibleInterface* button : buttons) {
        const QString name = button->text(QAccessible::Name);
        const QRect rect = button->rect();
        QVERIFY2(!rect.isEmpty() && barOnScreen.contains(rect), qPrintable(name));
        QCOMPARE(readerFindsAt(window, rect.center()), button);

        QAccessibleActionInterface* action = button->actionInterface();
        QVERIFY(action != nullptr);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        if (name == QStringLiteral("Minimize")) {
            QTRY_COMPARE(window.minimisations, 1);
            showAgain(window);
        } else {
            QTRY_COMPARE(window.closeEvents, 1);
            QVERIFY2(window.isVisible(), "a refused close closed the window");
        }
    }
    QCOMPARE(window.minimisations, names.contains(QStringLiteral("Minimize")) ? 1 : 0);
    QCOMPARE(window.closeEvents, names.contains(QStringLiteral("Close")) ? 1 : 0);
    QVERIFY2(!window.focusWidget(), "a button of the frame took the keyboard focus");
}

void WindowFrameTest::buttonsNamedInTheUsersLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("minimize");
    QTest::addColumn<QString>("close");

    // The program's own catalogues (src/translations), as the user's locale chooses them.
    QTest::newRow("C") << "C"
                       << "Minimize"
                       << "Close";
    QTest::newRow("German") << "de_DE"
                            << "Minimieren" << QString::fromUtf8("Schließen");
    QTest::newRow("Japanese") << "ja_JP" << QString::fromUtf8("最小化")
                              << QString::fromUtf8("閉じる");
}

// A screen reader reads the buttons' names, and a pointer resting on one shows its tip, in the
// user's language: in the one chosen at the start, and in one chosen while the window is open.
void WindowFrameTest::buttonsNamedInTheUsersLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, minimize);
    QFETCH(QString, close);

    const auto names = [](const QWidget& window) {
        QStringList read;
        for (QAccessibleInterface* button :
             visibleButtons(QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&window)))) {
            read << button->text(QAccessible::Name);
        }
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                read << button->toolTip();
            }
        }
        return read;
    };
    const QStringList expected{minimize, close, minimize, close};
    {
        const Translations translations(QStringLiteral("orvalis"), QLocale(locale));
        Client window(Qt::Window | kTitled | kClosable | Qt::WindowMinimizeButtonHint);
        QVERIFY(framedAndShown(window) != nullptr);
        QCOMPARE(names(window), expected);
    }
    Client window(Qt::Window | kTitled | kClosable | Qt::WindowMinimizeButtonHint);
    QVERIFY(framedAndShown(window) != nullptr);
    const Translations later(QStringLiteral("orvalis"), QLocale(locale));
    QTRY_COMPARE(names(window), expected);
}

QTEST_MAIN(WindowFrameTest)
#include "tst_windowframe.moc"
