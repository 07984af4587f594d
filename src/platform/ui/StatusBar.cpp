// The status bar: panels from the layout, drawn side by side, the last one to the edge.
#include "platform/ui/StatusBar.h"

#include "platform/ui/StatusBarAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPainter>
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

} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    installStatusBarAccessible();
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
        // Inside the client area: a frame the window draws itself lies outside it.
        const QRect client = parent->contentsRect();
        setGeometry(client.left(), client.bottom() + 1 - height(), client.width(), height());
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
