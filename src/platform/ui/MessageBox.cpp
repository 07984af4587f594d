// Message boxes over QMessageBox, answering with the button values the callers test for.
#include "platform/ui/MessageBox.h"

#include "platform/ui/MessageBoxWindow.h"

namespace platform::ui {
namespace {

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
    MessageBoxWindow box(iconOf(style), caption, text, yesNo, owner);
    // Texts come from file names and the system; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (yesNo) {
        // No Esc answer: the question is closed by Yes or No only.
        box.setDefaultButton((style & MB_DEFBUTTON2) != 0 ? QMessageBox::No : QMessageBox::Yes);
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
