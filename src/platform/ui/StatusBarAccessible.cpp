// What a screen reader gets from the status bar: the bar, and each panel as a static text
// named by the panel's text.
#include "platform/ui/StatusBarAccessible.h"

#include "platform/ui/StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace platform::ui {
namespace {

// A panel as screen readers see it: a read-only text named by the panel's text, where the
// panel lies on screen.
class PanelAccessible : public QAccessibleInterface {
public:
    PanelAccessible(StatusBar* bar, int index) : FBar(bar), FIndex(index) {}

    bool isValid() const override { return FBar != nullptr && FIndex < FBar->panelCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() != nullptr ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(FBar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name && isValid() ? FBar->panelText(FIndex) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = FBar->panelRect(FIndex);
        return {FBar->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !isValid() || !FBar->isVisible();
        state.disabled = isValid() && !FBar->isEnabled();
        return state;
    }

private:
    const QPointer<StatusBar> FBar;
    const int FIndex;
};

// The bar with its panels as children, each made once and kept under one id, so that a reader
// that holds on to a panel finds it again after its text has changed.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    ~StatusBarAccessible() override {
        for (const QAccessible::Id id : std::as_const(FPanels)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    StatusBarAccessible(const StatusBarAccessible&) = delete;
    StatusBarAccessible& operator=(const StatusBarAccessible&) = delete;

    int childCount() const override { return bar()->panelCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        while (FPanels.size() <= index) {
            FPanels.append(QAccessible::registerAccessibleInterface(
                new PanelAccessible(bar(), static_cast<int>(FPanels.size()))));
        }
        return QAccessible::accessibleInterface(FPanels.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < static_cast<int>(FPanels.size()); ++index) {
            if (QAccessible::accessibleInterface(FPanels.at(index)) == child) {
                return index < childCount() ? index : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = bar()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index) {
            if (bar()->panelRect(index).contains(local)) {
                return child(index);
            }
        }
        return nullptr;
    }

private:
    StatusBar* bar() const { return static_cast<StatusBar*>(widget()); }

    mutable QList<QAccessible::Id> FPanels;
};

QAccessibleInterface* accessibleStatusBar(const QString&, QObject* object) {
    auto* bar = qobject_cast<StatusBar*>(object);
    return bar != nullptr ? new StatusBarAccessible(bar) : nullptr;
}

} // namespace

void installStatusBarAccessible() {
    static const bool installed = (QAccessible::installFactory(accessibleStatusBar), true);
    Q_UNUSED(installed);
}

} // namespace platform::ui
