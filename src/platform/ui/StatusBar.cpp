// The status bar: panels from the layout, drawn side by side, the last one to the edge.
#include "platform/ui/StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <qdrawutil.h>

#include <algorithm>

namespace platform::ui {
namespace {

// Room between a panel's frame and its text.
constexpr int TextMargin = 3;

Qt::Alignment qtAlignment(StatusPanel::Alignment alignment) {
    switch (alignment) {
    case StatusPanel::taRightJustify:
        return Qt::AlignRight;
    case StatusPanel::taCenter:
        return Qt::AlignHCenter;
    case StatusPanel::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

// A panel as screen readers see it: the bar paints the panels' texts itself, so without this
// a reader would find one blank widget where a sighted user reads "..." or the elapsed time.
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

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(accessibleStatusBar), true);
    Q_UNUSED(accessible);
    setAutoFillBackground(true);
    resize(width(), DefaultHeight);
    useSystemFont();
    if (parent != nullptr) {
        parent->installEventFilter(this);
        dock();
    }
}

void StatusBar::useSystemFont() {
    QFont font = QApplication::font("QStatusBar");
    // Resolved in every property, so the window's own font never reaches the bar.
    font.setResolveMask(QFont::AllPropertiesResolved);
    setFont(font);
}

void StatusBar::setPanels(const QStringList& descriptions) {
    QList<StatusPanel> panels;
    for (const QString& description : descriptions) {
        panels.append(StatusPanel::fromDescription(description));
    }
    FPanels = panels;
    update();
}

QStringList StatusBar::panelDescriptions() const {
    QStringList descriptions;
    for (const StatusPanel& panel : FPanels) {
        descriptions.append(panel.description());
    }
    return descriptions;
}

void StatusBar::setPanelText(int index, const QString& text) {
    FPanels[index].text = text;
    // Callers set the text and then keep the thread busy; it must be on screen by then.
    if (isVisible()) {
        repaint(panelRect(index));
    }
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    changed.setChild(index);
    QAccessible::updateAccessibility(&changed);
}

QRect StatusBar::panelRect(int index) const {
    int left = 0;
    for (int before = 0; before < index; ++before) {
        left += FPanels.at(before).width;
    }
    const int right = index == panelCount() - 1 ? width() : left + FPanels.at(index).width;
    return QRect(left, 0, std::max(0, right - left), height());
}

void StatusBar::dock() {
    if (const QWidget* parent = parentWidget()) {
        setGeometry(0, parent->height() - height(), parent->width(), height());
    }
}

bool StatusBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        if (parentWidget() != nullptr) {
            parentWidget()->removeEventFilter(this);
        }
        break;
    case QEvent::ParentChange:
        if (parentWidget() != nullptr) {
            parentWidget()->installEventFilter(this);
            dock();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        dock();
    }
    return QWidget::eventFilter(watched, event);
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int index = 0; index < panelCount(); ++index) {
        const StatusPanel& panel = FPanels.at(index);
        const QRect rect = panelRect(index);
        if (panel.bevel != StatusPanel::pbNone) {
            qDrawShadePanel(&painter, rect, palette(), panel.bevel == StatusPanel::pbLowered, 1);
        }
        const QRect inside =
            panel.bevel == StatusPanel::pbNone ? rect : rect.adjusted(1, 1, -1, -1);
        if (panel.style == StatusPanel::psOwnerDraw) {
            painter.save();
            painter.setClipRect(inside);
            emit drawPanel(painter, index, inside);
            painter.restore();
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(inside.adjusted(TextMargin, 0, -TextMargin, 0),
                             qtAlignment(panel.alignment) | Qt::AlignVCenter | Qt::TextSingleLine,
                             panel.text);
        }
    }
}

} // namespace platform::ui
