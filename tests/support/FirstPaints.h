// The font each watched widget had at its first paint: what a person first saw it in.
#pragma once

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QWidget>

namespace testsupport {

// Install it as an event filter on the widgets to watch.
struct FirstPaints : QObject {
    QHash<QObject*, QFont> fonts;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !fonts.contains(watched)) {
            fonts.insert(watched, static_cast<QWidget*>(watched)->font());
        }
        return false;
    }
};

} // namespace testsupport
