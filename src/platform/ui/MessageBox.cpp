// Message boxes over QMessageBox, answering with the button values the callers test for.
#include "platform/ui/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform::ui {
namespace {

// On X11 Qt never leaves a title empty: it falls back to the application's name. An empty
// caption must show an empty title bar, so the window's name properties are blanked directly.
void blankX11Title(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto atom = [connection](const char* name) {
        const auto cookie =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return result;
    };
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, "");
    if (utf8 != XCB_ATOM_NONE && netWmName != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, "");
    }
    xcb_flush(connection);
}

class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (windowTitle().isEmpty()) {
            blankX11Title(this);
        }
    }

    // People copy digests out of these boxes: Ctrl+C copies the selection, or the whole text
    // when nothing is selected.
    void keyPressEvent(QKeyEvent* event) override {
        if (event == QKeySequence::Copy) {
            const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QString copied = text();
            if (label != nullptr && label->hasSelectedText()) {
                copied = label->selectedText();
            }
            QGuiApplication::clipboard()->setText(copied);
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

QMessageBox::Icon iconOf(unsigned style) {
    switch (style & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int messageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style) {
    const bool yesNo = (style & 0xF) == MB_YESNO;
    Box box(iconOf(style), caption, text,
            yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Texts come from file names and the system; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (yesNo) {
        box.setDefaultButton((style & MB_DEFBUTTON2) != 0 ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closed without a button (the window was destroyed, say): the safe answer.
        return yesNo ? IDNO : IDOK;
    }
}

} // namespace platform::ui
