// The accessibility factory for the window's own frame: its bar, and the bar's buttons.
#include "platform/desktop/FrameAccessible.h"

#include "platform/desktop/WindowFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMap>
#include <QPointer>
#include <QTimer>

namespace platform::desktop {
namespace {

// One of the bar's buttons, which the frame draws with no widget of its own: a button a screen
// reader can press.
class FrameButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    FrameButtonAccessible(WindowFrame* frame, QStyle::SubControl button)
        : FFrame(frame), FButton(button) {}

    bool isValid() const override {
        return FFrame != nullptr && FFrame->buttons().contains(FButton);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return FFrame != nullptr ? FFrame->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return FFrame != nullptr ? QAccessible::queryAccessibleInterface(FFrame.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name) {
            return {};
        }
        return FButton == QStyle::SC_TitleBarMinButton ? WindowFrame::tr("Minimize")
                                                       : WindowFrame::tr("Close");
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = FFrame->controlRect(FButton);
        return QRect(FFrame->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !isValid() || !FFrame->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid()) {
            return;
        }
        // Once the reader's call has returned, as Qt's own buttons click for it: a close may put
        // a question, whose modal loop would hold the call until the question is answered.
        QTimer::singleShot(0, FFrame.data(),
                           [frame = FFrame.data(), button = FButton] { frame->activate(button); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<WindowFrame> FFrame;
    QStyle::SubControl FButton;
};

// The frame as the window's title bar, named by the title it shows, with the buttons it shows
// as its children; a plain widget would count as a nameless filler.
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(WindowFrame* frame)
        : QAccessibleWidget(frame, QAccessible::TitleBar), FFrame(frame) {}

    ~FrameAccessible() override {
        for (const QAccessible::Id id : std::as_const(FButtons)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name ? FFrame->title() : QAccessibleWidget::text(type);
    }

    int childCount() const override { return static_cast<int>(FFrame->buttons().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QStyle::SubControl> shown = FFrame->buttons();
        return index >= 0 && index < shown.size() ? button(shown.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const QList<QStyle::SubControl> shown = FFrame->buttons();
        for (int index = 0; index < shown.size(); ++index) {
            if (button(shown.at(index)) == child) {
                return index;
            }
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (const QStyle::SubControl shown : FFrame->buttons()) {
            QAccessibleInterface* candidate = button(shown);
            if (candidate->rect().contains(x, y)) {
                return candidate;
            }
        }
        return nullptr;
    }

private:
    // Made once for each button and kept, so that a screen reader finds the same button again.
    QAccessibleInterface* button(QStyle::SubControl control) const {
        const auto found = FButtons.constFind(control);
        if (found != FButtons.cend()) {
            return QAccessible::accessibleInterface(found.value());
        }
        auto* made = new FrameButtonAccessible(FFrame, control);
        FButtons.insert(control, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    WindowFrame* FFrame;
    mutable QMap<QStyle::SubControl, QAccessible::Id> FButtons;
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
