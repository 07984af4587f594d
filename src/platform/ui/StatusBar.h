// A status bar of panels side by side, docked along the bottom of its parent.
#pragma once

#include "platform/ui/StatusPanel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace platform::ui {

// Each panel has its width, except the last, which always runs to the right edge. The bar
// has no size grip, and it draws in the system's status-bar font, not its window's.
// Screen readers find the panels as the bar's children, each named by its text.
class StatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList panels READ panelDescriptions WRITE setPanels)

public:
    static constexpr int DefaultHeight = 19;

    explicit StatusBar(QWidget* parent = nullptr);

    // One description per panel, as StatusPanel::fromDescription() reads it.
    void setPanels(const QStringList& descriptions);
    QStringList panelDescriptions() const;

    int panelCount() const { return static_cast<int>(FPanels.size()); }
    const StatusPanel& panel(int index) const { return FPanels.at(index); }
    QString panelText(int index) const { return FPanels.at(index).text; }
    // Shows the new text at once.
    void setPanelText(int index, const QString& text);
    // Where the panel lies within the bar.
    QRect panelRect(int index) const;

signals:
    // For an owner-drawn panel; whatever is connected draws into `rect`. With nothing
    // connected, the panel shows only the bar's background.
    void drawPanel(QPainter& painter, int index, const QRect& rect);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dock();
    void useSystemFont();

    QList<StatusPanel> FPanels;
};

} // namespace platform::ui
