// One icon per standard pixmap, direction and pixel ratio for the whole run.
#include "platform/ui/SteadyIconsStyle.h"

#include <QGuiApplication>
#include <QWidget>

#include <cmath>

namespace platform::ui {

SteadyIconsStyle::SteadyIconsStyle(QStyle* base) : QProxyStyle(base) {}

QIcon SteadyIconsStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const {
    // An option may carry anything the style reads (a state, a size): only the plain question is
    // answered from what was kept. The plain answer depends on the application's direction and,
    // for the icons the style composes from two, on the widget's pixel ratio.
    if (option != nullptr) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    const quint64 key = (quint64(icon) << 32) | (quint64(std::lround(ratio * 100)) << 1) |
                        (QGuiApplication::isRightToLeft() ? 1 : 0);
    auto kept = FIcons.constFind(key);
    if (kept == FIcons.constEnd()) {
        kept = FIcons.insert(key, QProxyStyle::standardIcon(icon, option, widget));
    }
    return *kept;
}

} // namespace platform::ui
