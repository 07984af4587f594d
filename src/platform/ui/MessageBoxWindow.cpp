// A message box's window: its frame, its keys, the copy of its text, and a digest too wide for
// the screen shown in lines.
#include "platform/ui/MessageBoxWindow.h"

#include "platform/desktop/BlankTitle.h"
#include "platform/desktop/WindowFrame.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace platform::ui {
namespace {

// A run of characters with nothing to break it at, too wide for the box, is shown in lines of
// this many characters: a digest's 32-bit words, so every line is whole groups.
constexpr int kGroup = 8;

// The desktop's icon theme's names for the boxes' icons.
QString themeName(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Critical:
        return QStringLiteral("dialog-error");
    case QMessageBox::Question:
        return QStringLiteral("dialog-question");
    case QMessageBox::Warning:
        return QStringLiteral("dialog-warning");
    default:
        return QStringLiteral("dialog-information");
    }
}

// The theme's icon at `ratio` device pixels a pixel. A theme lookup takes the size nearest to
// the one asked for, smaller ones too, and never enlarges it: the smallest at least as large
// is taken instead, and made smaller.
QPixmap themePixmap(const QIcon& icon, const QSize& size, qreal ratio) {
    const QSize needed(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    QSize best;
    for (const QSize& available : icon.availableSizes()) {
        if (available.width() >= needed.width() &&
            (best.isEmpty() || available.width() < best.width())) {
            best = available;
        }
    }
    QPixmap pixmap = icon.pixmap(best.isEmpty() ? needed : best);
    if (pixmap.width() < needed.width()) {
        return {};
    }
    pixmap = pixmap.scaled(needed, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// A box's icon drawn at `ratio` device pixels a pixel, for a desktop whose icon theme has none:
// a disc in the icon's colour with its white mark.
QPixmap drawnIcon(QMessageBox::Icon icon, const QSize& size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = icon == QMessageBox::Critical  ? QColor(226, 16, 16)
                          : icon == QMessageBox::Warning ? QColor(237, 180, 0)
                                                         : QColor(52, 101, 164);
    const QRectF disc = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(colour.darker(140), 1));
    painter.setBrush(colour);
    painter.drawEllipse(disc);
    const qreal stroke = disc.width() / 8;
    if (icon == QMessageBox::Critical) {
        painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = disc.adjusted(disc.width() * 0.3, disc.height() * 0.3,
                                           -disc.width() * 0.3, -disc.height() * 0.3);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    } else {
        QFont mark = painter.font();
        mark.setBold(true);
        mark.setPixelSize(qRound(disc.height() * 0.7));
        painter.setFont(mark);
        painter.setPen(Qt::white);
        painter.drawText(disc, Qt::AlignCenter,
                         icon == QMessageBox::Question  ? QStringLiteral("?")
                         : icon == QMessageBox::Warning ? QStringLiteral("!")
                                                        : QStringLiteral("i"));
    }
    return pixmap;
}

QString inLines(const QString& text, int groupsPerLine) {
    QStringList lines;
    for (qsizetype at = 0; at < text.size(); at += qsizetype{groupsPerLine} * kGroup) {
        lines << text.mid(at, qsizetype{groupsPerLine} * kGroup);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

MessageBoxWindow::MessageBoxWindow(Icon icon, const QString& caption, const QString& text,
                                   bool question, QWidget* owner)
    : QMessageBox(icon, caption, text, question ? Yes | No : Ok, owner), FQuestion(question) {
    // What the window manager offers: a box can be moved and closed, never minimised or
    // maximised; the question cannot be closed either, it waits for Yes or No.
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!question) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    if (desktop::WindowFrame::wanted()) {
        desktop::WindowFrame::install(this);
    }
}

void MessageBoxWindow::showEvent(QShowEvent* event) {
    const bool first = !event->spontaneous();
    if (first) {
        if (QLabel* label = textLabel()) {
            label->installEventFilter(this);
            label->setContextMenuPolicy(Qt::DefaultContextMenu);
        }
        if (icon() == NoIcon) {
            dropIconRoom();
        } else {
            sharpenIcon();
        }
    }
    // Qt sizes the box for its text here, and places it over its owner.
    QMessageBox::showEvent(event);
    if (first) {
        breakLongRun();
    }
    if (windowTitle().isEmpty()) {
        desktop::blankTitle(this);
    }
}

void MessageBoxWindow::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    if (FQuestion && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void MessageBoxWindow::closeEvent(QCloseEvent* event) {
    if (FQuestion) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}

bool MessageBoxWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr || (label != FLines && label != textLabel())) {
        return QMessageBox::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        // The label would copy its own selection, empty after a click, and with the breaks the
        // box put in.
        if (static_cast<QKeyEvent*>(event) == QKeySequence::Copy) {
            copy();
            return true;
        }
        // Once the label has taken the key, which may have selected.
        QTimer::singleShot(0, this, &MessageBoxWindow::offerSelection);
        break;
    case QEvent::MouseButtonRelease: {
        // The label offers the selection a drag made, with the box's line breaks in it; the
        // box's own goes in its place before anyone can ask for it.
        const bool taken = static_cast<QObject*>(label)->event(event);
        offerSelection();
        return taken;
    }
    case QEvent::MouseButtonDblClick:
        // A digest is one word to its reader, whatever lines it is shown in.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isOneWord()) {
            selectAll();
            return true;
        }
        break;
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QMessageBox::eventFilter(watched, event);
}

bool MessageBoxWindow::isOneWord() const {
    const QString whole = text();
    return std::none_of(whole.cbegin(), whole.cend(), [](QChar c) { return c.isSpace(); });
}

QLabel* MessageBoxWindow::shownLabel() const {
    return FLines != nullptr ? FLines : textLabel();
}

void MessageBoxWindow::selectAll() {
    if (QLabel* label = shownLabel()) {
        label->setSelection(0, int(label->text().size()));
        offerSelection();
    }
}

void MessageBoxWindow::showContextMenu(const QPoint& at) {
    // The words and accelerators of the toolkit's own text menus, translated in the program's
    // catalogue as Qt's translations word them.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("msgbox_menu"));
    QAction* copyAction = menu.addAction(QCoreApplication::translate("MessageBoxWindow", "&Copy"),
                                         this, &MessageBoxWindow::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    QAction* selectAllAction =
        menu.addAction(QCoreApplication::translate("MessageBoxWindow", "Select All"), this,
                       &MessageBoxWindow::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    menu.exec(at);
}

// Qt 6.4.2 keeps the room of an icon at the left of a box that has none, a spacer in the
// layout's first column: the text stood 32 px from the left edge and 11 px from the right. The
// room goes, and the text spans the first column too, so that it stands between the layout's
// own margins, as in the desktop's boxes; the rows keep their heights.
void MessageBoxWindow::dropIconRoom() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    QLabel* label = textLabel();
    if (grid == nullptr || label == nullptr) {
        return;
    }
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    for (int index = 0; index < grid->count(); ++index) {
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (QSpacerItem* room = grid->itemAt(index)->spacerItem(); room != nullptr && column == 0) {
            room->changeSize(0, room->sizeHint().height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
    }
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    grid->addWidget(label, row, 0, rowSpan, column + columnSpan);
    grid->invalidate();
}

// Qt 6.4.2 makes the box's icon once, from the style's 32 px bitmaps at one device pixel a
// pixel, and a scale of 1.5 or 2 then magnifies it beside sharp text. Where it falls short of
// the screen's pixel ratio, the icon comes from the desktop's icon theme (scalable there), or
// where the theme has none, drawn at the ratio.
void MessageBoxWindow::sharpenIcon() {
    QLabel* shown = nullptr;
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->pixmap().isNull()) {
            shown = label;
        }
    }
    if (shown == nullptr) {
        return;
    }
    const QPixmap current = shown->pixmap();
    const QSize size = current.deviceIndependentSize().toSize();
    const qreal ratio = devicePixelRatioF();
    const auto sharp = [&](const QPixmap& pixmap) {
        return !pixmap.isNull() && pixmap.width() >= qCeil(size.width() * ratio);
    };
    if (sharp(current)) {
        return;
    }
    QPixmap better = themePixmap(QIcon::fromTheme(themeName(icon())), size, ratio);
    if (!sharp(better)) {
        better = drawnIcon(icon(), size, ratio);
    }
    shown->setPixmap(better);
}

QLabel* MessageBoxWindow::textLabel() const {
    // Found by what it holds, not by the name Qt gives it: the icon's label holds no text.
    const QString shown = text();
    if (shown.isEmpty()) {
        return nullptr;
    }
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label != FLines && label->text() == shown) {
            return label;
        }
    }
    return nullptr;
}

QString MessageBoxWindow::selection() const {
    if (FLines != nullptr && FLines->hasSelectedText()) {
        QString selected = FLines->selectedText();
        return selected.remove(QChar::ParagraphSeparator).remove(QChar::LineFeed);
    }
    if (const QLabel* label = textLabel(); label != nullptr && label->hasSelectedText()) {
        return label->selectedText();
    }
    return {};
}

void MessageBoxWindow::copy() {
    const QString selected = selection();
    QGuiApplication::clipboard()->setText(selected.isEmpty() ? text() : selected);
}

void MessageBoxWindow::offerSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (const QString selected = selection();
        clipboard->supportsSelection() && !selected.isEmpty()) {
        clipboard->setText(selected, QClipboard::Selection);
    }
}

int MessageBoxWindow::frameWidth() const {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const int measured = owner != nullptr && owner->isVisible()
                             ? owner->frameGeometry().width() - owner->width()
                             : 0;
    return std::max(measured, 16);
}

int MessageBoxWindow::limit() const {
    // The width Qt gave the box, which it keeps below a limit of its own for the screen, and
    // no wider than the screen the box opens on and the one under the pointer leave for it
    // with its frame.
    int result = width();
    for (const QScreen* shown : {screen(), QGuiApplication::screenAt(QCursor::pos())}) {
        if (shown != nullptr) {
            result = std::min(result, shown->availableGeometry().width() - frameWidth());
        }
    }
    return result;
}

int MessageBoxWindow::layoutWidth() {
    layout()->invalidate();
    layout()->activate();
    return layout()->totalMinimumSize().width();
}

// Qt breaks a text too wide for the box at its spaces; a digest has none, and Qt would cut it
// off. It is shown instead in as few lines of whole groups as the box's width allows, in a
// label of its own, so the box's text stays the digest itself; the box is then sized for them
// and placed again.
void MessageBoxWindow::breakLongRun() {
    QLabel* label = textLabel();
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const QString whole = text();
    if (FLines != nullptr || label == nullptr || grid == nullptr || whole.size() <= kGroup ||
        !isOneWord()) {
        return;
    }
    const int widthLimit = limit();
    // What the text needs on one line.
    const bool wrapped = label->wordWrap();
    label->setWordWrap(false);
    if (layoutWidth() <= widthLimit) {
        label->setWordWrap(wrapped);
        layoutWidth();
        return;
    }
    const int index = grid->indexOf(label);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);

    FLines = new QLabel(this);
    FLines->setObjectName(QStringLiteral("msgbox_lines"));
    FLines->setTextFormat(Qt::PlainText);
    FLines->setAlignment(label->alignment());
    FLines->setTextInteractionFlags(label->textInteractionFlags());
    FLines->setAccessibleName(whole);
    FLines->installEventFilter(this);
    FLines->setContextMenuPolicy(Qt::DefaultContextMenu);
    label->hide();
    grid->addWidget(FLines, row, column, rowSpan, columnSpan);
    // The box's other children are shown already; a hidden one would not count in the layout's
    // size.
    FLines->show();

    const int groups = int((whole.size() + kGroup - 1) / kGroup);
    int width = 0;
    for (int lines = 2; lines <= groups; ++lines) {
        FLines->setText(inLines(whole, (groups + lines - 1) / lines));
        width = layoutWidth();
        if (width <= widthLimit) {
            break;
        }
    }
    setFixedSize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                      : layout()->totalMinimumSize().height());
    // Over its owner again, for the new size: it is not on the screen yet.
    const bool moved = testAttribute(Qt::WA_Moved);
    adjustPosition(parentWidget());
    setAttribute(Qt::WA_Moved, moved);
}

} // namespace platform::ui
