// The status bar: panels from the layout, labels side by side, the last one to the edge.
#include "platform/ui/StatusBar.h"

#include "platform/ui/StatusBarAccessible.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>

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

QFrame::Shadow qtShadow(StatusPanel::Bevel bevel) {
    return bevel == StatusPanel::pbRaised ? QFrame::Raised : QFrame::Sunken;
}

} // namespace

// A panel is a label, so that screen readers read its text, and hear when it changes, as they
// do any label's. An owner-drawn one shows no text: what is connected to the bar's drawPanel
// draws inside its frame, in the bar's coordinates.
class StatusBar::Panel : public QLabel {
public:
    Panel(StatusBar* bar, int index) : QLabel(bar), FBar(bar), FIndex(index) {
        // The bar's, as a panel of a painted bar would be: presses and childAt() find the bar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextFormat(Qt::PlainText);
        setIndent(TextMargin);
        setLineWidth(1);
    }

    void describe(const StatusPanel& panel) {
        FOwnerDrawn = panel.style == StatusPanel::psOwnerDraw;
        setFrameStyle(panel.bevel == StatusPanel::pbNone ? QFrame::NoFrame
                                                         : QFrame::Panel | qtShadow(panel.bevel));
        setAlignment(qtAlignment(panel.alignment) | Qt::AlignVCenter);
        showText(panel.text);
    }

    void showText(const QString& text) {
        if (FOwnerDrawn) {
            QLabel::setText(QString());
            setAccessibleName(text);
        } else {
            setAccessibleName(QString());
            QLabel::setText(text);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (FOwnerDrawn) {
            QPainter painter(this);
            painter.setClipRect(contentsRect());
            painter.translate(-pos());
            emit FBar->drawPanel(painter, FIndex, contentsRect().translated(pos()));
        }
    }

private:
    StatusBar* const FBar;
    const int FIndex;
    bool FOwnerDrawn = false;
};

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
    while (FLabels.size() > FPanels.size()) {
        delete FLabels.takeLast();
    }
    while (FLabels.size() < FPanels.size()) {
        FLabels.append(new Panel(this, static_cast<int>(FLabels.size())));
        FLabels.constLast()->setVisible(true);
    }
    for (int index = 0; index < panelCount(); ++index) {
        FLabels.at(index)->describe(FPanels.at(index));
    }
    placePanels();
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
    FLabels.at(index)->showText(text);
    // Callers set the text and then keep the thread busy; it must be on screen by then.
    if (isVisible()) {
        FLabels.at(index)->repaint();
    }
}

QRect StatusBar::panelRect(int index) const {
    int left = 0;
    for (int before = 0; before < index; ++before) {
        left += FPanels.at(before).width;
    }
    const int right = index == panelCount() - 1 ? width() : left + FPanels.at(index).width;
    return QRect(left, 0, std::max(0, right - left), height());
}

void StatusBar::placePanels() {
    for (int index = 0; index < panelCount(); ++index) {
        FLabels.at(index)->setGeometry(panelRect(index));
    }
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

void StatusBar::resizeEvent(QResizeEvent* event) {
    placePanels();
    QWidget::resizeEvent(event);
}

} // namespace platform::ui
