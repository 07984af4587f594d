// The first show on the X server that centring.sh runs beside x11-probe. Beside a probe that
// answers frame requests (x11-probe --answer 3,5,20,7), askedWhileTheWindowIsBuilt: the main
// window has asked before it is shown, and the first show, with the answer read by then, maps
// the window at once with its frame centred. Beside one that never answers,
// firstPaintWithoutAnAnswer: the window is mapped under a server grab once the answer is given
// up, and it is painted in the layout's font from its first paint on, though the font is chosen
// only after the grab.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/FirstPaints.h"
#include "support/XcbReply.h"
#include "uMain.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <vector>

using platform::ui::Application;
using testsupport::atom;
using testsupport::owned;

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// WINDOW's _NET_FRAME_EXTENTS (left, right, top, bottom); empty while none is set.
std::vector<std::uint32_t> frameExtents(xcb_window_t window) {
    const xcb_atom_t name = atom(connection(), "_NET_FRAME_EXTENTS");
    const auto reply = owned(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, name, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (reply == nullptr || reply->format != 32) {
        return {};
    }
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {sides, sides + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace

class FrameAskTest : public QObject {
    Q_OBJECT

private slots:
    void askedWhileTheWindowIsBuilt() {
        QVERIFY2(connection() != nullptr, "not on X11");
        Application::instance()->createForm(frmMain);
        QVERIFY(!frmMain->isVisible());
        QVERIFY2(frmMain->testAttribute(Qt::WA_WState_Created), "no window to ask about");
        const auto window = static_cast<xcb_window_t>(frmMain->winId());
        // Only a request the window sent makes the probe answer.
        QTRY_COMPARE(frameExtents(window), (std::vector<std::uint32_t>{3, 5, 20, 7}));
        // The answer's notification is read in the meantime, as any event is.
        QTest::qWait(50);

        frmMain->show();
        QVERIFY2(frmMain->isVisible(), "the show waited for an answer it had");
        const auto attributes = owned(xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), window), nullptr));
        QVERIFY(attributes != nullptr);
        QCOMPARE(attributes->map_state, XCB_MAP_STATE_VIEWABLE);

        // The frame, 8 x 27 pixels larger than the client area, is centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto geometry = owned(
            xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
        QVERIFY(geometry != nullptr);
        QCOMPARE(QSize(geometry->width, geometry->height), QSize(321, 130));
        QCOMPARE(QPoint(geometry->x - 3, geometry->y - 20),
                 QPoint((screen.width() - 321 - 8) / 2, (screen.height() - 130 - 27) / 2));
        delete frmMain;
        frmMain = nullptr;
    }

    void firstPaintWithoutAnAnswer() {
        QVERIFY2(connection() != nullptr, "not on X11");
        Application::instance()->createForm(frmMain);
        // The fonts of the form and of a control at their first paints.
        testsupport::FirstPaints paints;
        auto* compute = frmMain->findChild<QPushButton*>("btnComputeHash");
        QVERIFY(compute != nullptr);
        frmMain->installEventFilter(&paints);
        compute->installEventFilter(&paints);
        frmMain->show();
        QTRY_COMPARE(paints.fonts.size(), 2);
        const QFont layout = platform::ui::Form::fontForLineHeight(13);
        QVERIFY(QFontInfo(layout).pixelSize() != QFontInfo(QApplication::font()).pixelSize());
        QCOMPARE(paints.fonts.value(frmMain), layout);
        QCOMPARE(paints.fonts.value(compute), layout);
        delete frmMain;
        frmMain = nullptr;
    }
};

int main(int argc, char* argv[]) {
    // The question is X11's.
    qputenv("QT_QPA_PLATFORM", "xcb");
    Application application(argc, argv);
    application.setTitle("Orvalis");
    FrameAskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frameask.moc"
