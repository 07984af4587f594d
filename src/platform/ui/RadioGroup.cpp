// The radio group: items laid out column-major, the selected one the only tab stop.
#include "platform/ui/RadioGroup.h"

#include "platform/ui/FocusStyle.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace platform::ui {
namespace {

// The frame of a group without a caption, as Fusion draws it: a line of translucent grey
// with softened corners, one pixel inside it a faint shadow, the inside barely darkened, so it
// reads alike on light and dark palettes. Drawn rather than taken from Fusion's own image, which
// Fusion loads by file name: an image reader given a name and no format asks every image format
// plugin there is whether it reads the file, and so loads them all, an SVG renderer among them,
// for the window's first frame. `line` is the rectangle the frame's line runs round.
void drawGroupFrame(QPainter* painter, const QRect& line) {
    const QRect shadow = line.adjusted(1, 1, -1, -1);
    // The four sides of `around`, short of `skip` pixels at each end.
    const auto sides = [painter](const QRect& around, int skip, const QColor& colour) {
        const int across = around.width() - 2 * skip;
        const int down = around.height() - 2 * skip;
        painter->fillRect(QRect(around.left() + skip, around.top(), across, 1), colour);
        painter->fillRect(QRect(around.left() + skip, around.bottom(), across, 1), colour);
        painter->fillRect(QRect(around.left(), around.top() + skip, 1, down), colour);
        painter->fillRect(QRect(around.right(), around.top() + skip, 1, down), colour);
    };
    const auto corners = [painter](const QRect& around, const QColor& colour) {
        for (const QPoint& corner :
             {around.topLeft(), around.topRight(), around.bottomLeft(), around.bottomRight()}) {
            painter->fillRect(QRect(corner, QSize(1, 1)), colour);
        }
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(shadow.adjusted(1, 1, -1, -1), QColor(0, 0, 0, 3));
    sides(line, 2, QColor(117, 117, 117, 50));
    // Next to each corner the line is a little darker, where it turns.
    corners(line.adjusted(1, 0, -1, 0), QColor(96, 96, 96, 54));
    corners(line.adjusted(0, 1, 0, -1), QColor(96, 96, 96, 54));
    corners(line, QColor(39, 39, 39, 13));
    sides(shadow, 1, QColor(0, 0, 0, 7));
    corners(shadow, QColor(90, 90, 90, 31));
    painter->restore();
}

// The desktop's style with the item metrics of the group, the focus shown, and the selected
// item's mark in the text's own colour: Fusion dims it and makes it translucent, which on a
// dark palette leaves a grey dot hard to tell from the dark circle it sits in. The group wears
// it too, for its frame.
class ItemStyle : public FocusStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameGroupBox && drawsFrame(widget)) {
            // The line runs one pixel inside the group's left edge and along its right and
            // bottom edges; its top lies where the middle of a caption's line would be.
            drawGroupFrame(painter, QRect(QPoint(option->rect.left() + 1,
                                                 option->rect.top() + RadioGroup::FrameTop),
                                          option->rect.bottomRight()));
            return;
        }
        if (element != PE_IndicatorRadioButton || !(option->state & State_On)) {
            FocusStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOption empty(*option);
        empty.state &= ~State_On;
        empty.state |= State_Off;
        FocusStyle::drawPrimitive(element, &empty, painter, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.color(QPalette::Text));
        const QRectF circle = QRectF(option->rect);
        const qreal radius = circle.width() / 4.0;
        painter->drawEllipse(circle.center(), radius, radius);
        painter->restore();
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return RadioGroup::IndicatorSize;
        case PM_RadioButtonLabelSpacing:
            return RadioGroup::IndicatorSpacing;
        default:
            return FocusStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    // Fusion's frame, for a group with no caption; other styles draw theirs without an image.
    // A desktop's settings tool may put a proxy style of its own over Fusion (qt6ct does).
    bool drawsFrame(const QWidget* widget) const {
        const auto* group = qobject_cast<const QGroupBox*>(widget);
        if (group == nullptr || !group->title().isEmpty() || group->isCheckable()) {
            return false;
        }
        const QStyle* style = baseStyle();
        while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
            style = proxy->baseStyle();
        }
        return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    }
};

} // namespace

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), FGroup(new QButtonGroup(this)), FItemStyle(new ItemStyle) {
    // Owned by the group, worn by the group and its items, and outlives them (see the
    // destructor).
    FItemStyle->setParent(this);
    setStyle(FItemStyle);
    FGroup->setExclusive(true);
    // The group takes the focus only to hand it to the selected item, and it stands in the
    // tab order where that item does.
    setFocusPolicy(Qt::TabFocus);
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            selectionChanged();
        }
    });
}

RadioGroup::~RadioGroup() {
    // The style goes with the group's other children: the items go first, and the group
    // takes the application's style again.
    qDeleteAll(FButtons);
    setStyle(nullptr);
}

QRadioButton* RadioGroup::button(int index) const {
    return index >= 0 && index < count() ? FButtons.at(index) : nullptr;
}

void RadioGroup::setItems(const QStringList& items) {
    const int previous = FButtons.isEmpty() ? FPendingIndex : itemIndex();
    FItems = items;
    setFocusProxy(nullptr);
    qDeleteAll(FButtons);
    FButtons.clear();
    for (int index = 0; index < FItems.size(); ++index) {
        auto* item = new QRadioButton(FItems.at(index), this);
        item->setStyle(FItemStyle);
        item->setFocusPolicy(Qt::ClickFocus);
        item->installEventFilter(this);
        FGroup->addButton(item, index);
        FButtons.append(item);
    }
    // New widgets join the end of the window's tab order; the items belong where the group is.
    QWidget* before = this;
    for (QRadioButton* item : FButtons) {
        QWidget::setTabOrder(before, item);
        before = item;
    }
    // Placed before they are shown: an item shown with no size of its own is first sized to
    // its text, a measurement of every item that the start of the window would wait for, and
    // in a group already on the screen it would show there for a moment.
    arrange();
    for (QRadioButton* item : FButtons) {
        item->show();
    }
    if (!FButtons.isEmpty()) {
        FButtons.at(previous >= 0 && previous < count() ? previous : 0)->setChecked(true);
    }
}

int RadioGroup::itemIndex() const {
    return FGroup->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (FButtons.isEmpty()) {
        FPendingIndex = index;
    } else if (QRadioButton* item = button(index)) {
        item->setChecked(true);
    }
}

void RadioGroup::setColumns(int columns) {
    FColumns = std::max(1, columns);
    arrange();
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrange();
}

void RadioGroup::arrange() {
    if (FButtons.isEmpty()) {
        return;
    }
    const int columns = std::min(FColumns, count());
    const int rows = (count() + columns - 1) / columns;
    const int cellWidth = (width() - LeftMargin - RightMargin) / columns;
    const int cellHeight = (height() - TopMargin - BottomMargin) / rows;
    for (int index = 0; index < count(); ++index) {
        FButtons.at(index)->setGeometry(LeftMargin + index / rows * cellWidth,
                                        TopMargin + index % rows * cellHeight, cellWidth,
                                        cellHeight);
    }
}

void RadioGroup::selectionChanged() {
    for (QRadioButton* item : FButtons) {
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
    setFocusProxy(button(itemIndex()));
}

void RadioGroup::moveBy(int index, int step) {
    // Skips items that cannot take the focus; stops when none can.
    for (int tried = 1; tried < count(); ++tried) {
        QRadioButton* next = FButtons.at(((index + step * tried) % count() + count()) % count());
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setChecked(true);
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int index = FButtons.indexOf(qobject_cast<QRadioButton*>(watched));
        const auto* key = static_cast<QKeyEvent*>(event);
        if (index >= 0) {
            switch (key->key()) {
            case Qt::Key_Right:
            case Qt::Key_Down:
                moveBy(index, +1);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Up:
                moveBy(index, -1);
                return true;
            default:
                break;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace platform::ui
