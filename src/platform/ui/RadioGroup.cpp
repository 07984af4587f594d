// The radio group: items laid out column-major, the selected one the only tab stop.
#include "platform/ui/RadioGroup.h"

#include "platform/ui/FocusStyle.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstdint>

namespace platform::ui {
namespace {

// The desktop's style with the item metrics of the group, the focus shown, and the selected
// item's mark in the text's own colour: Fusion dims it and makes it translucent, which on a
// dark palette leaves a grey dot hard to tell from the dark circle it sits in.
class ItemStyle : public FocusStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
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
};

// Qt's Fusion draws a group's frame from an image of its own, which it loads by file name; a
// reader given a name and no format first asks every image format plugin there is whether it
// reads the file, and so loads them all, an SVG renderer among them, for the window's first
// frame. Read here by the PNG reader alone, the image goes into the pixmap cache under the key
// that QPixmap::load looks for. Should a Qt of another version make its key differently, the
// style loads the image itself, as it did before.
void cacheFusionFrame() {
    const QString name =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    QImageReader reader(name, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        return;
    }
    // QPixmap::load's key: the absolute name, then the modification time in seconds, the size
    // and the pixel type (0, a pixmap), each as the hex digits of its bytes in memory order,
    // low digit first.
    const QFileInfo info(name);
    QString key = QLatin1String("qt_pixmap") + info.absoluteFilePath();
    const auto appendHex = [&key](const auto value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t index = 0; index < sizeof value; ++index) {
            key += QLatin1Char("0123456789abcdef"[bytes[index] & 0xf]);
            key += QLatin1Char("0123456789abcdef"[bytes[index] >> 4]);
        }
    };
    appendHex(static_cast<std::uint32_t>(info.lastModified().toSecsSinceEpoch()));
    appendHex(static_cast<std::uint64_t>(info.size()));
    appendHex(std::uint32_t{0});
    QPixmapCache::insert(key, QPixmap::fromImage(image));
}

} // namespace

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), FGroup(new QButtonGroup(this)), FItemStyle(new ItemStyle) {
    // Owned by the group, and outlives its items (see the destructor).
    FItemStyle->setParent(this);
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
    // The items go first: they use the style, which goes with the group's other children.
    qDeleteAll(FButtons);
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

void RadioGroup::paintEvent(QPaintEvent* event) {
    // Once for the process, before Fusion first draws a frame: the cache keeps the image for
    // every group painted after this one.
    static bool frameCached = false;
    if (!frameCached &&
        style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        frameCached = true;
        cacheFusionFrame();
    }
    QGroupBox::paintEvent(event);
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
