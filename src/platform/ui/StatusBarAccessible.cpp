// What a screen reader gets from the status bar: a status bar, whose panels are its labels.
#include "platform/ui/StatusBarAccessible.h"

#include "platform/ui/StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform::ui {
namespace {

// Qt names only its own QStatusBar a status bar; ours would be a nameless filler. Its children,
// the panels, are labels that Qt presents itself.
QAccessibleInterface* accessibleStatusBar(const QString&, QObject* object) {
    auto* bar = qobject_cast<StatusBar*>(object);
    return bar != nullptr ? new QAccessibleWidget(bar, QAccessible::StatusBar) : nullptr;
}

} // namespace

void installStatusBarAccessible() {
    static const bool installed = (QAccessible::installFactory(accessibleStatusBar), true);
    Q_UNUSED(installed);
}

} // namespace platform::ui
