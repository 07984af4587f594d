// The main window as the program creates it: start-up state, geometry, keyboard and closing,
// on the offscreen platform.
#include "MainWindowControls.h"
#include "digest/HashAlgorithms.h"
#include "platform/ui/Application.h"
#include "support/AccessibleTree.h"
#include "support/EventQueue.h"
#include "support/FirstPaints.h"
#include "support/ModalDriver.h"
#include "uMain.h"

#include <QFontInfo>
#include <QHash>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>

using platform::ui::Application;
using platform::ui::RadioGroup;
using platform::ui::StatusPanel;
using testsupport::AccessibleNode;

namespace {

const QStringList ItemTexts{"MD2",    "MD4",    "MD5",    "SHA1",
                            "SHA256", "SHA384", "SHA512", "GOST R34.11-94"};

// The focused control, by the text a person sees on it.
QString focusName() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == btnComputeHash()) {
        return "Compute";
    }
    for (int index = 0; index < rgHashes()->count(); ++index) {
        if (focus == rgHashes()->button(index)) {
            return rgHashes()->items().at(index);
        }
    }
    return focus != nullptr ? focus->metaObject()->className() : "nothing";
}

// A dark palette as desktops ship them: light text on dark grey, a blue highlight.
QPalette darkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Light, window.lighter(150));
    dark.setColor(QPalette::Midlight, window.lighter(125));
    dark.setColor(QPalette::Mid, window.darker(120));
    dark.setColor(QPalette::Dark, window.darker(150));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, text.darker(170));
    dark.setColor(QPalette::Disabled, QPalette::Text, text.darker(170));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, text.darker(170));
    return dark;
}

// The relative luminance of a colour and the contrast ratio of two, as accessibility
// guidelines define them: 4.5:1 is the least they ask of text, 7:1 their enhanced level.
double luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}
double contrast(QRgb one, QRgb other) {
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

int differingPixels(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) {
        return std::max(one.width() * one.height(), other.width() * other.height());
    }
    int count = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            count += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

QImage look(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The one node of the tree with `role` and `name`; a fault of the test when there is not one.
AccessibleNode nodeOf(const QList<AccessibleNode>& tree, QAccessible::Role role,
                      const QString& name) {
    QList<AccessibleNode> found;
    for (const AccessibleNode& node : tree) {
        if (node.role == role && node.name == name) {
            found.append(node);
        }
    }
    if (found.size() != 1) {
        qWarning("%lld accessible nodes of role %d named \"%s\"",
                 static_cast<long long>(found.size()), int(role), qPrintable(name));
        return {};
    }
    return found.constFirst();
}

// One key pressed in the idle window: where the focus and the selection were, what the key
// did (how many times Compute was pressed) and where they are after.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = {};
    int selected = 0;       // the item selected before the key
    bool onCompute = false; // focus on Compute rather than on that item
    bool computeEnabled = true;
    int clicks = 0;
    const char* focusAfter = "";
    int selectedAfter = 0;
};

} // namespace

class TfrmMainTest : public QObject {
    Q_OBJECT

    // The kind of the application's style, which wears a proxy of the program's own.
    const QString FDefaultStyle =
        qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name();

private slots:
    void init() {
        Application::instance()->createForm(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
    }

    void cleanup() {
        delete frmMain;
        frmMain = nullptr;
    }

    void startUpState() {
        QCOMPARE(frmMain->caption(), QString("Orvalis"));
        QCOMPARE(frmMain->windowHandle()->title(), QString("Orvalis"));
        QCOMPARE(rgHashes()->items(), ItemTexts);
        QCOMPARE(rgHashes()->count(), static_cast<int>(HashAlgorithms.size()));
        QCOMPARE(rgHashes()->itemIndex(), 2);
        QVERIFY(rgHashes()->button(2)->isChecked());
        QVERIFY(rgHashes()->title().isEmpty());
        QCOMPARE(barProgress()->value(), 0);
        QCOMPARE(barProgress()->minimum(), 0);
        QCOMPARE(barProgress()->maximum(), 100);
        QVERIFY(!barProgress()->isTextVisible());
        QCOMPARE(btnComputeHash()->text(), QString("&Compute"));
        QVERIFY(btnComputeHash()->isDefault());
        QVERIFY(btnComputeHash()->isEnabled());
        QVERIFY(rgHashes()->isEnabled());

        QCOMPARE(barStatus()->panelCount(), 2);
        const StatusPanel& first = barStatus()->panel(0);
        QCOMPARE(first.text, QString());
        QCOMPARE(first.width, 100);
        QCOMPARE(first.bevel, StatusPanel::pbNone);
        QCOMPARE(first.style, StatusPanel::psOwnerDraw);
        const StatusPanel& second = barStatus()->panel(1);
        QCOMPARE(second.text, QString("..."));
        QCOMPARE(second.bevel, StatusPanel::pbLowered);
        QCOMPARE(second.style, StatusPanel::psText);
        QCOMPARE(second.alignment, StatusPanel::taRightJustify);

        QCOMPARE(focusName(), QString("MD5"));

        for (const QWidget* widget : frmMain->findChildren<QWidget*>()) {
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
        }

        // Idle, with no close request waiting: a progress report asks nothing.
        const testsupport::ModalDriver modals;
        QVERIFY(HashProgressProc("unused", 2, 1));
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(Application::instance()->queryEndSession());
    }

    void geometry() {
        QCOMPARE(frmMain->size(), QSize(321, 130));
        QCOMPARE(frmMain->minimumSize(), QSize(321, 130));
        QCOMPARE(frmMain->maximumSize(), QSize(321, 130));
        const Qt::WindowFlags flags = frmMain->windowHandle()->flags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);

        // The outer frame is centred on the primary screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect outer = frmMain->frameGeometry();
        QCOMPARE(outer.topLeft(), QPoint((screen.width() - outer.width()) / 2,
                                         (screen.height() - outer.height()) / 2));

        QCOMPARE(barStatus()->geometry(), QRect(0, 111, 321, 19));
        QCOMPARE(btnComputeHash()->geometry(), QRect(240, 11, 75, 25));
        QCOMPARE(barProgress()->geometry(), QRect(1, 113, 99, 17));
        QCOMPARE(rgHashes()->geometry(), QRect(8, 5, 225, 97));
        QCOMPARE(barProgress()->parentWidget(), frmMain);
        QCOMPARE(barStatus()->panelRect(0), QRect(0, 0, 100, 19));
        QCOMPARE(barStatus()->panelRect(1), QRect(100, 0, 221, 19));

        // Stacking: the progress bar lies over the status bar's first panel, except a column
        // at its left and a strip along its top; nothing covers the second panel.
        QCOMPARE(frmMain->childAt(50, 120), barProgress());
        QCOMPARE(frmMain->childAt(0, 120), barStatus());
        QCOMPARE(frmMain->childAt(50, 112), barStatus());
        QCOMPARE(frmMain->childAt(100, 120), barStatus());
        QCOMPARE(frmMain->childAt(320, 129), barStatus());

        const QList<QPoint> cells{{8, 15},   {8, 34},   {8, 53},   {8, 72},
                                  {115, 15}, {115, 34}, {115, 53}, {115, 72}};
        for (int index = 0; index < 8; ++index) {
            QRadioButton* item = rgHashes()->button(index);
            QCOMPARE(item->geometry(), QRect(cells.at(index), QSize(107, 19)));
            QCOMPARE(item->mapTo(frmMain, QPoint(0, 0)), cells.at(index) + QPoint(8, 5));
            // The text must be whole inside its cell, after the check mark.
            QStyleOptionButton option;
            option.initFrom(item);
            option.text = item->text();
            const QRect contents =
                item->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, item);
            const QFontMetrics metrics(item->font());
            QVERIFY2(metrics.horizontalAdvance(item->text()) <= contents.width(),
                     qPrintable(item->text()));
            QVERIFY2(item->rect().contains(contents), qPrintable(item->text()));
            QVERIFY2(metrics.height() <= contents.height(), qPrintable(item->text()));
        }
    }

    void windowFont() {
        // The desktop's sans-serif at the size whose line height comes closest to 13 pixels;
        // the status bar keeps the desktop's status-bar font.
        const int lineHeight = QFontMetrics(frmMain->font()).height();
        for (int pixels = 4; pixels <= 40; ++pixels) {
            QFont other = frmMain->font();
            other.setPixelSize(pixels);
            QVERIFY(std::abs(QFontMetrics(other).height() - 13) >= std::abs(lineHeight - 13));
        }
        QCOMPARE(rgHashes()->button(0)->font(), frmMain->font());
        QCOMPARE(barStatus()->font(), QApplication::font("QStatusBar"));
    }

    // Nothing of the window is ever painted in another font than the one the layout asks for,
    // however late the form takes it.
    void firstPaintHasTheLayoutsFont() {
        delete frmMain;
        frmMain = nullptr;
        Application::instance()->createForm(frmMain);
        // The fonts of the form and of an item at their first paints.
        testsupport::FirstPaints paints;
        frmMain->installEventFilter(&paints);
        rgHashes()->button(0)->installEventFilter(&paints);
        frmMain->show();
        QTRY_COMPARE(paints.fonts.size(), 2);
        const QFont layout = platform::ui::Form::fontForLineHeight(13);
        QVERIFY(QFontInfo(layout).pixelSize() != QFontInfo(QApplication::font()).pixelSize());
        QCOMPARE(paints.fonts.value(frmMain), layout);
        QCOMPARE(paints.fonts.value(rgHashes()->button(0)), layout);
        QCOMPARE(frmMain->font(), layout);
    }

    void statusBarDrawing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << "...";
        QTest::newRow("elapsed time") << "1234567 ms";
    }

    // Panel 0 shows nothing but the background; panel 1's text stands at its right end.
    void statusBarDrawing() {
        QFETCH(QString, text);
        barStatus()->setPanelText(1, text);
        QCOMPARE(barStatus()->panelText(1), text);
        const QImage image = barStatus()->grab().toImage();
        const QRgb background = image.pixel(50, 9);
        int inkLeft = image.width();
        int inkRight = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (x < 100) {
                    QCOMPARE(image.pixel(x, y), background);
                } else if (x > 102 && x < image.width() - 2 && y > 1 && y < image.height() - 2 &&
                           qGray(image.pixel(x, y)) < qGray(background) - 60) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        const int textWidth = QFontMetrics(barStatus()->font()).horizontalAdvance(text);
        QVERIFY2(inkRight >= image.width() - 8, qPrintable(QString::number(inkRight)));
        QVERIFY2(inkLeft >= image.width() - 8 - textWidth, qPrintable(QString::number(inkLeft)));
    }

    // Each style the toolkit offers here, with its own palette and with a dark one; the
    // window is created afresh under each.
    void focusIsVisible_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("dark");
        for (const QString& style : QStyleFactory::keys()) {
            const bool isDefault = style.compare(FDefaultStyle, Qt::CaseInsensitive) == 0;
            const QString name = isDefault ? style + QStringLiteral(" (the default)") : style;
            QTest::newRow(qPrintable(name + QStringLiteral(", light"))) << style << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", dark"))) << style << true;
        }
    }

    void focusIsVisible() {
        QFETCH(QString, style);
        QFETCH(bool, dark);
        delete frmMain;
        frmMain = nullptr;
        QApplication::setStyle(QStyleFactory::create(style));
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        const auto restore = qScopeGuard([this] {
            QApplication::setStyle(QStyleFactory::create(FDefaultStyle));
            QApplication::setPalette(QApplication::style()->standardPalette());
        });
        Application::instance()->createForm(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        QPushButton* compute = btnComputeHash();
        QRadioButton* selected = rgHashes()->button(2);

        // The focus comes and goes by the keyboard, as a user moves it.
        selected->setFocus(Qt::TabFocusReason);
        const QImage buttonWithout = look(compute);
        const QImage itemWith = look(selected);
        compute->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), compute);
        const QImage buttonWith = look(compute);
        const QImage itemWithout = look(selected);
        // A few pixels that differ could be a stray shade; a focus mark is a line round the
        // text, tens of pixels.
        const int buttonChange = differingPixels(buttonWith, buttonWithout);
        const int itemChange = differingPixels(itemWith, itemWithout);
        QVERIFY2(buttonChange >= 40, qPrintable(QString::number(buttonChange)));
        QVERIFY2(itemChange >= 20, qPrintable(QString::number(itemChange)));
        // Nothing but the focus made the difference.
        selected->setFocus(Qt::TabFocusReason);
        QCOMPARE(look(compute), buttonWithout);
        QCOMPARE(look(selected), itemWith);

        // The selected item's mark against the circle it sits in: the pixels of the indicator
        // where a selected item differs from one that is not.
        compute->setFocus(Qt::TabFocusReason);
        const QImage on = look(selected);
        const QImage off = look(rgHashes()->button(1));
        QStyleOptionButton option;
        option.initFrom(selected);
        const QRect indicator =
            selected->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, selected);
        QVERIFY(!indicator.isEmpty());
        // At least a dot of three by three pixels, each standing out from what it covers as
        // plainly as the guidelines' enhanced level asks of text (7:1); a grey dot on a dark
        // circle reaches the least level for text, not this one.
        int markPixels = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                markPixels += contrast(on.pixel(x, y), off.pixel(x, y)) >= 7.0 ? 1 : 0;
            }
        }
        QVERIFY2(markPixels >= 9, qPrintable(QString::number(markPixels)));
    }

    // What a screen reader reads from the window, reached from the window down as the
    // platform's bridge reaches it.
    void screenReader() {
        QList<AccessibleNode> tree = testsupport::accessibleTree(frmMain);
        QVERIFY(!tree.isEmpty());
        QCOMPARE(tree.constFirst().role, QAccessible::Window);
        QCOMPARE(tree.constFirst().name, QStringLiteral("Orvalis"));
        for (const AccessibleNode& node : tree) {
            QVERIFY2(node.linked, qPrintable(node.name));
        }

        for (int index = 0; index < ItemTexts.size(); ++index) {
            const AccessibleNode item = nodeOf(tree, QAccessible::RadioButton, ItemTexts.at(index));
            QCOMPARE(item.role, QAccessible::RadioButton);
            QCOMPARE(bool(item.state.checked), index == 2);
            QCOMPARE(bool(item.state.focused), index == 2);
            // Where a reader's magnifier or review cursor goes: the mark and the text.
            const QRect cell(rgHashes()->button(index)->mapToGlobal(QPoint(0, 0)),
                             rgHashes()->button(index)->size());
            QVERIFY(!item.rect.isEmpty() && cell.contains(item.rect));
        }
        // The access key is no part of the name.
        const AccessibleNode compute = nodeOf(tree, QAccessible::Button, QStringLiteral("Compute"));
        QCOMPARE(compute.role, QAccessible::Button);
        QVERIFY(!compute.state.disabled);
        QVERIFY(!compute.state.focused);

        QList<AccessibleNode> bars;
        QList<AccessibleNode> panels;
        for (qsizetype at = 0; at < tree.size(); ++at) {
            if (tree.at(at).role == QAccessible::ProgressBar) {
                bars.append(tree.at(at));
            }
            if (tree.at(at).role == QAccessible::StatusBar) {
                for (qsizetype below = at + 1;
                     below < tree.size() && tree.at(below).depth > tree.at(at).depth; ++below) {
                    panels.append(tree.at(below));
                }
            }
        }
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.constFirst().number, QVariant(0));

        // Both panels, each where it is drawn: the owner-drawn one blank, the other the text
        // it shows.
        QCOMPARE(panels.size(), 2);
        for (int index = 0; index < 2; ++index) {
            QCOMPARE(panels.at(index).role, QAccessible::StaticText);
            QCOMPARE(panels.at(index).rect,
                     QRect(barStatus()->mapToGlobal(barStatus()->panelRect(index).topLeft()),
                           barStatus()->panelRect(index).size()));
            QVERIFY(!panels.at(index).state.invisible);
        }
        QCOMPARE(panels.at(0).name, QString());
        QCOMPARE(panels.at(1).name, QStringLiteral("..."));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(barStatus());
        const QPoint inPanel1 = barStatus()->mapToGlobal(QPoint(300, 9));
        QCOMPARE(bar->childAt(inPanel1.x(), inPanel1.y()), bar->child(1));

        // What is read after a change is the new state, from the same panel, not a new one
        // that a reader holding on to the old would miss.
        QAccessibleInterface* panel1 = bar->child(1);
        barStatus()->setPanelText(1, QStringLiteral("1951 ms"));
        barProgress()->setValue(37);
        btnComputeHash()->setFocus(Qt::TabFocusReason);
        QCOMPARE(bar->child(1), panel1);
        QCOMPARE(panel1->text(QAccessible::Name), QStringLiteral("1951 ms"));
        tree = testsupport::accessibleTree(frmMain);
        QVERIFY(nodeOf(tree, QAccessible::StaticText, QStringLiteral("1951 ms")).linked);
        QVERIFY(nodeOf(tree, QAccessible::Button, QStringLiteral("Compute")).state.focused);
        for (const AccessibleNode& node : tree) {
            if (node.role == QAccessible::ProgressBar) {
                QCOMPARE(node.number, QVariant(37));
            }
        }
    }

    void keyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("onCompute");
        QTest::addColumn<bool>("computeEnabled");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("selectedAfter");

        // clang-format off
        const KeyCase cases[] = {
            {.name = "Return on MD5", .key = Qt::Key_Return, .selected = 2, .clicks = 1, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "keypad Enter on MD5", .key = Qt::Key_Enter, .modifiers = Qt::KeypadModifier, .selected = 2, .clicks = 1, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Return on Compute", .key = Qt::Key_Return, .selected = 2, .onCompute = true, .clicks = 1, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Shift+Return on MD5", .key = Qt::Key_Return, .modifiers = Qt::ShiftModifier, .selected = 2, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Shift+Return on Compute", .key = Qt::Key_Return, .modifiers = Qt::ShiftModifier, .selected = 2, .onCompute = true, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Ctrl+Return on MD5", .key = Qt::Key_Return, .modifiers = Qt::ControlModifier, .selected = 2, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Ctrl+Enter on Compute", .key = Qt::Key_Enter, .modifiers = Qt::ControlModifier, .selected = 2, .onCompute = true, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Alt+Return on MD5", .key = Qt::Key_Return, .modifiers = Qt::AltModifier, .selected = 2, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Alt+Return on Compute", .key = Qt::Key_Return, .modifiers = Qt::AltModifier, .selected = 2, .onCompute = true, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "c on MD5", .key = Qt::Key_C, .selected = 2, .clicks = 1, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "C on MD5", .key = Qt::Key_C, .modifiers = Qt::ShiftModifier, .selected = 2, .clicks = 1, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Alt+c on MD5", .key = Qt::Key_C, .modifiers = Qt::AltModifier, .selected = 2, .clicks = 1, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Alt+C on MD5", .key = Qt::Key_C, .modifiers = Qt::AltModifier | Qt::ShiftModifier, .selected = 2, .clicks = 1, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "c on Compute", .key = Qt::Key_C, .selected = 2, .onCompute = true, .clicks = 1, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Alt+c on Compute", .key = Qt::Key_C, .modifiers = Qt::AltModifier, .selected = 2, .onCompute = true, .clicks = 1, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Ctrl+C on MD5", .key = Qt::Key_C, .modifiers = Qt::ControlModifier, .selected = 2, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Tab on MD5", .key = Qt::Key_Tab, .selected = 2, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Tab on Compute", .key = Qt::Key_Tab, .selected = 2, .onCompute = true, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Tab on Compute, MD2", .key = Qt::Key_Tab, .selected = 0, .onCompute = true, .focusAfter = "MD2", .selectedAfter = 0},
            {.name = "Shift+Tab on Compute", .key = Qt::Key_Tab, .modifiers = Qt::ShiftModifier, .selected = 2, .onCompute = true, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Shift+Tab on MD5", .key = Qt::Key_Backtab, .modifiers = Qt::ShiftModifier, .selected = 2, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Tab on GOST", .key = Qt::Key_Tab, .selected = 7, .focusAfter = "Compute", .selectedAfter = 7},
            {.name = "Right on MD2", .key = Qt::Key_Right, .selected = 0, .focusAfter = "MD4", .selectedAfter = 1},
            {.name = "Left on MD2", .key = Qt::Key_Left, .selected = 0, .focusAfter = "GOST R34.11-94", .selectedAfter = 7},
            {.name = "Up on MD2", .key = Qt::Key_Up, .selected = 0, .focusAfter = "GOST R34.11-94", .selectedAfter = 7},
            {.name = "Down on SHA1", .key = Qt::Key_Down, .selected = 3, .focusAfter = "SHA256", .selectedAfter = 4},
            {.name = "Left on SHA256", .key = Qt::Key_Left, .selected = 4, .focusAfter = "SHA1", .selectedAfter = 3},
            {.name = "Right on GOST", .key = Qt::Key_Right, .selected = 7, .focusAfter = "MD2", .selectedAfter = 0},
            {.name = "Down on MD5", .key = Qt::Key_Down, .selected = 2, .focusAfter = "SHA1", .selectedAfter = 3},
            {.name = "Escape on MD5", .key = Qt::Key_Escape, .selected = 2, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Escape on Compute", .key = Qt::Key_Escape, .selected = 2, .onCompute = true, .focusAfter = "Compute", .selectedAfter = 2},
            {.name = "Return, Compute off", .key = Qt::Key_Return, .selected = 2, .computeEnabled = false, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Enter, Compute off", .key = Qt::Key_Enter, .modifiers = Qt::KeypadModifier, .selected = 2, .computeEnabled = false, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "c, Compute off", .key = Qt::Key_C, .selected = 2, .computeEnabled = false, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Alt+c, Compute off", .key = Qt::Key_C, .modifiers = Qt::AltModifier, .selected = 2, .computeEnabled = false, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Alt+C, Compute off", .key = Qt::Key_C, .modifiers = Qt::AltModifier | Qt::ShiftModifier, .selected = 2, .computeEnabled = false, .focusAfter = "MD5", .selectedAfter = 2},
            {.name = "Tab, Compute off", .key = Qt::Key_Tab, .selected = 2, .computeEnabled = false, .focusAfter = "MD5", .selectedAfter = 2},
        };
        // clang-format on
        for (const KeyCase& c : cases) {
            QTest::newRow(c.name) << int(c.key) << c.modifiers << c.selected << c.onCompute
                                  << c.computeEnabled << c.clicks << QString(c.focusAfter)
                                  << c.selectedAfter;
        }
    }

    void keyboard() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, selected);
        QFETCH(bool, onCompute);
        QFETCH(bool, computeEnabled);
        QFETCH(int, clicks);
        QFETCH(QString, focusAfter);
        QFETCH(int, selectedAfter);

        rgHashes()->setItemIndex(selected);
        if (onCompute) {
            btnComputeHash()->setFocus(Qt::TabFocusReason);
        } else {
            rgHashes()->button(selected)->setFocus(Qt::TabFocusReason);
        }
        btnComputeHash()->setEnabled(computeEnabled);
        QSignalSpy pressed(btnComputeHash(), &QAbstractButton::clicked);
        // A press opens the file dialog; the user thinks better of it and cancels.
        const testsupport::ModalDriver modals;

        QTest::keyClick(frmMain->windowHandle(), Qt::Key(key), modifiers);
        // The key has been handled, and all it set going has run: the events it posted, and
        // the click of an access key, which holds the button down for a moment first. Then a
        // click that did not come will not come.
        QVERIFY(testsupport::postedEventsHandled());
        QTRY_VERIFY_WITH_TIMEOUT(!btnComputeHash()->isDown(), 10000);
        // Back from the dialog the window manager activates the window again (the offscreen
        // platform has none to do it); the focus is where it was.
        frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));

        QCOMPARE(pressed.count(), clicks);
        QCOMPARE(modals.fileDialogs(), clicks);
        QCOMPARE(modals.seen().size(), clicks);
        QCOMPARE(focusName(), focusAfter);
        QCOMPARE(rgHashes()->itemIndex(), selectedAfter);
        QVERIFY(frmMain->isVisible());
    }

    void selectionIsNeverCleared() {
        RadioGroup* group = rgHashes();
        QTest::mouseClick(group->button(2), Qt::LeftButton);
        QCOMPARE(group->itemIndex(), 2);
        group->setItemIndex(-1);
        QCOMPARE(group->itemIndex(), 2);
        group->setItemIndex(8);
        QCOMPARE(group->itemIndex(), 2);
        QTest::mouseClick(group->button(6), Qt::LeftButton);
        QCOMPARE(group->itemIndex(), 6);
        QCOMPARE(focusName(), QString("SHA512"));

        // Disabled, the group keeps its selection against the mouse and the keys.
        group->setEnabled(false);
        for (int index = 0; index < group->count(); ++index) {
            QVERIFY(!group->button(index)->isEnabled());
        }
        QTest::mouseClick(group->button(0), Qt::LeftButton);
        QTest::keyClick(frmMain->windowHandle(), Qt::Key_Right);
        QCOMPARE(group->itemIndex(), 6);
        group->setEnabled(true);
        QCOMPARE(group->itemIndex(), 6);
        QVERIFY(group->button(0)->isEnabled());
    }

    void itemsShowWhereTheyStay_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("columns");
        QTest::newRow("the layout's eight") << ItemTexts << 2;
        QTest::newRow("three in two columns") << QStringList{"A", "B", "C"} << 2;
        QTest::newRow("five in one column") << QStringList{"1", "2", "3", "4", "5"} << 1;
    }

    // Items set on a group already on the screen are never seen anywhere but in their cells,
    // not even for the moment before the group places them.
    void itemsShowWhereTheyStay() {
        QFETCH(QStringList, items);
        QFETCH(int, columns);
        RadioGroup* group = rgHashes();
        group->setColumns(columns);
        // Shows of the items as they come, with where each is then.
        struct ShowSpy : QObject {
            RadioGroup* group = nullptr;
            QList<QPair<QObject*, QRect>> shown;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && watched->parent() == group) {
                    if (auto* item = qobject_cast<QRadioButton*>(watched)) {
                        shown.append({item, item->geometry()});
                    }
                }
                return false;
            }
        } spy;
        spy.group = group;
        qApp->installEventFilter(&spy);
        group->setItems(items);
        qApp->removeEventFilter(&spy);

        QCOMPARE(group->count(), items.size());
        QCOMPARE(spy.shown.size(), items.size());
        for (int index = 0; index < group->count(); ++index) {
            QRadioButton* item = group->button(index);
            QVERIFY(item->isVisible());
            QCOMPARE(spy.shown.at(index).first, item);
            QCOMPARE(spy.shown.at(index).second, item->geometry());
        }
    }

    void closing_data() {
        QTest::addColumn<bool>("byWindowManager");
        QTest::newRow("close") << false;
        QTest::newRow("the window manager's close") << true;
    }

    // Idle, the close goes through; the refusals while busy are tried on a computation.
    void closing() {
        QFETCH(bool, byWindowManager);
        QVERIFY(Application::instance()->queryEndSession());
        if (byWindowManager) {
            frmMain->windowHandle()->close();
        } else {
            QVERIFY(frmMain->close());
        }
        QVERIFY(!frmMain->isVisible());
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle("Orvalis");
    TfrmMainTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
