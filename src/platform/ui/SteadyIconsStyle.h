// The application's style, answering each standard icon with one and the same icon for the whole
// run, so that what Qt caches of its drawings is found again instead of made anew.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace platform::ui {

// Every dialog and box asks the style for its icons again (its buttons', the box's question or
// error sign), and each new icon draws into Qt's pixmap cache under keys of its own. Qt 6.4.2
// never forgets the text of such a key once the cache has dropped its pixmap (its flush skips
// keys already given up, and QPixmapCache::clear() gives them all up), so a computation left
// some 7 KiB behind for good. The same icon each time draws under the same keys.
class SteadyIconsStyle : public QProxyStyle {
public:
    // Takes `base` over, as QProxyStyle does.
    explicit SteadyIconsStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;

private:
    mutable QHash<quint64, QIcon> FIcons;
};

} // namespace platform::ui
