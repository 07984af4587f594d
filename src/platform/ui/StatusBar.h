// A status bar of panels side by side, docked along the bottom of its parent.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace platform::ui {

struct StatusPanel {
    Q_GADGET

public:
    enum Bevel { pbNone, pbLowered, pbRaised };
    Q_ENUM(Bevel)
    enum Style { psText, psOwnerDraw };
    Q_ENUM(Style)
    enum Alignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(Alignment)

    int width = 50;
    Bevel bevel = pbLowered;
    Style style = psText;
    Alignment alignment = taLeftJustify;
    QString text;
};

// Each panel has its width, except the last, which always runs to the right edge. The bar
// has no size grip, and it draws in the system's status-bar font, not its window's.
// Screen readers find the panels as the bar's children, each named by its text.
class StatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList panels READ panelDescriptions WRITE setPanels)

public:
    static constexpr int DefaultHeight = 19;

    explicit StatusBar(QWidget* parent = nullptr);

    // One description per panel, "Key=value" pairs separated by ";" with the keys Width,
    // Bevel (pbNone, pbLowered, pbRaised), Style (psText, psOwnerDraw), Alignment
    // (taLeftJustify, taRightJustify, taCenter) and Text, which comes last and takes the rest
    // of the description. A key left out keeps its default (50, pbLowered, psText,
    // taLeftJustify, empty).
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
