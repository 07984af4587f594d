// A framed group of radio buttons, one of which is always selected once the group has items.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace platform::ui {

// The items fill the columns one after the other, top to bottom (column-major), in cells of
// equal size. The selected item is the group's one tab stop; the arrow keys move through the
// items in index order, wrapping around, and select as they go. Disabling the group disables
// every item.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(int columns READ columns WRITE setColumns)

public:
    // Margins between the frame and the grid of cells.
    static constexpr int LeftMargin = 8;
    static constexpr int RightMargin = 3;
    static constexpr int TopMargin = 15;
    static constexpr int BottomMargin = 6;
    // How far below the group's top the line of its frame runs, where the group draws its
    // frame itself (in Fusion, without a caption).
    static constexpr int FrameTop = 4;

    // An item's check mark and the room after it, narrower than the desktop style's so that
    // an item's text has the width of the cell less these.
    static constexpr int IndicatorSize = 13;
    static constexpr int IndicatorSpacing = 3;

    explicit RadioGroup(QWidget* parent = nullptr);
    ~RadioGroup() override;

    QStringList items() const { return FItems; }
    // Keeps the selected index when it is still valid, otherwise selects the first item.
    void setItems(const QStringList& items);

    // -1 only while the group has no items.
    int itemIndex() const;
    // An index outside the items is refused: the selection is never cleared. Before the items
    // are set, the index is kept for them.
    void setItemIndex(int index);

    int columns() const { return FColumns; }
    void setColumns(int columns);

    int count() const { return static_cast<int>(FButtons.size()); }
    QRadioButton* button(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void selectionChanged();
    void moveBy(int index, int step);

    QStringList FItems;
    int FColumns = 1;
    int FPendingIndex = -1;
    QButtonGroup* FGroup;
    QStyle* FItemStyle;
    QList<QRadioButton*> FButtons;
};

} // namespace platform::ui
