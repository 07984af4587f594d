// The status bar's panels as a user and a screen reader find them: each drawn where its width
// puts it with the bevel its description names, an owner-drawn one drawn by what is connected
// to the bar, and read as a label; a new set of panels replaces the old one whole.
#include "platform/ui/StatusBar.h"

#include "support/AccessibleTree.h"

#include <QPainter>
#include <QTest>

using platform::ui::StatusBar;
using testsupport::AccessibleNode;

namespace {

// The panels a reader finds below the bar: its children in the accessible tree.
QList<AccessibleNode> readPanels(StatusBar& bar) {
    QList<AccessibleNode> panels;
    for (const AccessibleNode& node : testsupport::accessibleTree(&bar)) {
        if (node.depth == 1) {
            panels << node;
        }
    }
    return panels;
}

QRect onScreen(const StatusBar& bar, const QRect& rect) {
    return QRect(bar.mapToGlobal(rect.topLeft()), rect.size());
}

} // namespace

class StatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void bevelsAsDescribed_data();
    void bevelsAsDescribed();
    void ownerDrawnPanelDrawsWhereItLies();
    void newPanelsReplaceTheOld();
};

void StatusBarTest::bevelsAsDescribed_data() {
    QTest::addColumn<QString>("bevel");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<bool>("sunken");

    QTest::newRow("pbLowered") << "pbLowered" << true << true;
    QTest::newRow("pbRaised") << "pbRaised" << true << false;
    QTest::newRow("pbNone") << "pbNone" << false << false;
}

// A lowered panel is dark along its top and left edges and light along the others, a raised one
// the other way round, one without a bevel the bar's background throughout. The panel after it
// begins where the first one's width ends.
void StatusBarTest::bevelsAsDescribed() {
    QFETCH(QString, bevel);
    QFETCH(bool, framed);
    QFETCH(bool, sunken);

    QWidget window;
    window.resize(321, 130);
    StatusBar bar(&window);
    bar.setPanels(
        {QStringLiteral("Width=100;Bevel=%1").arg(bevel), QStringLiteral("Width=50;Bevel=pbNone")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar.panelRect(0), QRect(0, 0, 100, StatusBar::DefaultHeight));
    const QImage image = bar.grab().toImage();
    const int dpr = qRound(image.devicePixelRatio());
    const auto at = [&](int x, int y) { return QColor(image.pixel(x * dpr, y * dpr)).lightness(); };
    const int background = at(50, 9);
    const int topLeft = at(50, 0);
    const int bottomRight = at(99, 9);
    if (!framed) {
        QCOMPARE(topLeft, background);
        QCOMPARE(bottomRight, background);
    } else {
        QVERIFY2(sunken ? topLeft < bottomRight : topLeft > bottomRight,
                 qPrintable(QStringLiteral("top %1, right %2").arg(topLeft).arg(bottomRight)));
    }
    // The second panel has no bevel: its first column is the bar's background.
    QCOMPARE(at(100, 9), background);
    QCOMPARE(at(101, 0), background);
}

// What is connected to the bar draws an owner-drawn panel, inside its bevel, in the bar's own
// coordinates: what it paints lies where the panel does, and nowhere else. A reader finds the
// panel where it lies, named by the panel's text, which the panel itself does not draw.
void StatusBarTest::ownerDrawnPanelDrawsWhereItLies() {
    QWidget window;
    window.resize(321, 130);
    StatusBar bar(&window);
    bar.setPanels({QStringLiteral("Width=60;Bevel=pbNone;Text=first"),
                   QStringLiteral("Width=100;Style=psOwnerDraw;Text=drawn"),
                   QStringLiteral("Width=50;Text=last")});
    QList<int> indexes;
    QList<QRect> rects;
    connect(&bar, &StatusBar::drawPanel, &bar,
            [&](QPainter& painter, int index, const QRect& rect) {
                indexes << index;
                rects << rect;
                painter.fillRect(rect.adjusted(-5, -5, 5, 5), Qt::red); // the clip keeps it inside
            });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!indexes.isEmpty());
    QCOMPARE(indexes.first(), 1);
    const QRect inside = bar.panelRect(1).adjusted(1, 1, -1, -1);
    QCOMPARE(bar.panelRect(1), QRect(60, 0, 100, StatusBar::DefaultHeight));
    QCOMPARE(rects.first(), inside);
    const int dpr = qRound(image.devicePixelRatio());
    for (int y = 0; y < bar.height(); ++y) {
        for (int x = 0; x < bar.width(); ++x) {
            const bool red = image.pixel(x * dpr, y * dpr) == qRgb(255, 0, 0);
            QVERIFY2(red == inside.contains(x, y),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }

    const QList<AccessibleNode> panels = readPanels(bar);
    QCOMPARE(panels.size(), 3);
    const QStringList names{QStringLiteral("first"), QStringLiteral("drawn"),
                            QStringLiteral("last")};
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(panels.at(index).role, QAccessible::StaticText);
        QCOMPARE(panels.at(index).name, names.at(index));
        QCOMPARE(panels.at(index).rect, onScreen(bar, bar.panelRect(index)));
        QVERIFY(panels.at(index).linked);
    }
    bar.setPanelText(1, QStringLiteral("drawn again"));
    QCOMPARE(readPanels(bar).at(1).name, QStringLiteral("drawn again"));
}

// Fewer panels than before: the rest are gone, for the eye and for a reader, and the last one
// left runs to the bar's right edge; more again, and the new ones show.
void StatusBarTest::newPanelsReplaceTheOld() {
    QWidget window;
    window.resize(321, 130);
    StatusBar bar(&window);
    bar.setPanels({QStringLiteral("Width=60;Text=one"), QStringLiteral("Width=60;Text=two"),
                   QStringLiteral("Width=60;Text=three")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(readPanels(bar).size(), 3);

    bar.setPanels({QStringLiteral("Width=60;Text=alone")});
    QList<AccessibleNode> panels = readPanels(bar);
    QCOMPARE(panels.size(), 1);
    QCOMPARE(panels.first().name, QStringLiteral("alone"));
    QCOMPARE(panels.first().rect, onScreen(bar, QRect(0, 0, 321, StatusBar::DefaultHeight)));

    bar.setPanels({QStringLiteral("Width=80;Text=left"), QStringLiteral("Width=60;Text=right")});
    panels = readPanels(bar);
    QCOMPARE(panels.size(), 2);
    QCOMPARE(panels.at(1).name, QStringLiteral("right"));
    QCOMPARE(panels.at(1).rect, onScreen(bar, QRect(80, 0, 241, StatusBar::DefaultHeight)));
    QVERIFY(!panels.at(1).state.invisible);
}

QTEST_MAIN(StatusBarTest)
#include "tst_statusbar.moc"
