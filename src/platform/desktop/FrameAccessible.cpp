// The accessibility factory for the window's own frame.
#include "platform/desktop/FrameAccessible.h"

#include "platform/desktop/WindowFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform::desktop {
namespace {

class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(WindowFrame* frame)
        : QAccessibleWidget(frame, QAccessible::TitleBar), FFrame(frame) {}

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name ? FFrame->title() : QAccessibleWidget::text(type);
    }

private:
    WindowFrame* FFrame;
};

QAccessibleInterface* accessibleFrame(const QString&, QObject* object) {
    auto* frame = qobject_cast<WindowFrame*>(object);
    return frame != nullptr ? new FrameAccessible(frame) : nullptr;
}

} // namespace

void installFrameAccessible() {
    static const bool installed = (QAccessible::installFactory(accessibleFrame), true);
    Q_UNUSED(installed);
}

} // namespace platform::desktop
