// The focus line round the text of a focused button or radio button.
#include "platform/ui/FocusStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOption>

namespace platform::ui {
namespace {

// Every other pixel along the inside of `rect` in `colour`: the dotted line that the classic
// desktop draws round the text of the control with the focus.
void drawFocusLine(QPainter* painter, const QRect& rect, const QColor& colour) {
    if (rect.width() < 2 || rect.height() < 2) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour, 0);
    pen.setDashPattern({1.0, 1.0});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// The application's style may itself be a proxy, which has no name of its own: the kind is its
// base's.
QString applicationStyleName() {
    const QStyle* style = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        style = proxy->baseStyle();
    }
    return style->name();
}

} // namespace

FocusStyle::FocusStyle() : QProxyStyle(QStyleFactory::create(applicationStyleName())) {}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const bool button = element == CE_PushButton;
    const bool radio = element == CE_RadioButton;
    if (!(button || radio) || !(option->state & State_HasFocus)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The style's own focus drawing, where it has one, would come on top of this one.
    QStyleOptionButton plain = *qstyleoption_cast<const QStyleOptionButton*>(option);
    plain.state &= ~(State_HasFocus | State_KeyboardFocusChange);
    QProxyStyle::drawControl(element, &plain, painter, widget);
    const QRect around =
        subElementRect(button ? SE_PushButtonFocusRect : SE_RadioButtonFocusRect, option, widget);
    drawFocusLine(painter, around,
                  option->palette.color(button ? QPalette::ButtonText : QPalette::WindowText));
}

} // namespace platform::ui
