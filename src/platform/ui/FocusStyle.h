// The keyboard focus drawn one way in every style and palette, for the form's push buttons and
// (as the base of their own style) the radio group's items.
#pragma once

#include <QProxyStyle>

namespace platform::ui {

// The application's style as it is when the style is made, with the keyboard focus drawn one
// way in every style and palette: a dotted line in the text's colour round the text of a
// focused button or radio button. Qt's styles draw no focus at all on a default button in
// Fusion, and none on a radio button in Windows, and they hide it until the first Tab.
class FocusStyle : public QProxyStyle {
public:
    FocusStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace platform::ui
