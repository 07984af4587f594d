// The accessibility factory for forms.
#include "platform/ui/FormAccessible.h"

#include "platform/ui/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform::ui {
namespace {

QAccessibleInterface* accessibleForm(const QString&, QObject* object) {
    auto* form = qobject_cast<Form*>(object);
    return form != nullptr && form->isWindow() ? new QAccessibleWidget(form, QAccessible::Window)
                                               : nullptr;
}

} // namespace

void installFormAccessible() {
    static const bool installed = (QAccessible::installFactory(accessibleForm), true);
    Q_UNUSED(installed);
}

} // namespace platform::ui
