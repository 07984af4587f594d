// Message boxes over QMessageBox, answering with the button values the callers test for.
#include "platform/ui/MessageBox.h"

#include "platform/ui/WindowFrame.h"
#include "platform/ui/X11.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cstdint>

namespace platform::ui {
namespace {

// On X11 Qt never leaves a title empty: it falls back to the application's name. An empty
// caption must show an empty title bar, so the window's name properties are blanked directly.
void blankX11Title(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    x11::blankWindowName(connection, static_cast<std::uint32_t>(window->winId()));
}

// A run of characters with nothing to break it at, too wide for the box, is shown in lines of
// this many characters: a digest's 32-bit words, so every line is whole groups.
constexpr int kGroup = 8;

// The widest a message box may grow on `screen` before Qt cuts its text off.
int widthLimit(const QScreen* screen, int frameWidth) {
    const int available = screen->availableGeometry().width();
    const int ceiling = available <= 1024 ? available : std::min(available - 480, 1000);
    return std::min(ceiling, available - frameWidth);
}

QString inLines(const QString& text, int groupsPerLine) {
    QStringList lines;
    for (qsizetype at = 0; at < text.size(); at += qsizetype{groupsPerLine} * kGroup) {
        lines << text.mid(at, qsizetype{groupsPerLine} * kGroup);
    }
    return lines.join(QLatin1Char('\n'));
}

class Box : public QMessageBox {
public:
    Box(Icon icon, const QString& caption, const QString& text, bool question, QWidget* owner)
        : QMessageBox(icon, caption, text, question ? Yes | No : Ok, owner), FQuestion(question) {
        // What the window manager offers: a box can be moved and closed, never minimised or
        // maximised; the question cannot be closed either, it waits for Yes or No.
        Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (!question) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        setWindowFlags(flags);
        if (WindowFrame::wanted()) {
            WindowFrame::install(this);
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) {
            breakLongRun();
        }
        QMessageBox::showEvent(event);
        if (windowTitle().isEmpty()) {
            blankX11Title(this);
        }
    }

    // People copy digests out of these boxes: Ctrl+C copies the selection, or the whole text
    // when nothing is selected; lines the box broke the text into are not part of it.
    void keyPressEvent(QKeyEvent* event) override {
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

    void closeEvent(QCloseEvent* event) override {
        if (FQuestion) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FLines && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event) == QKeySequence::Copy) {
            copy();
            return true;
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    QLabel* textLabel() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

    void copy() {
        QString copied = text();
        if (FLines != nullptr && FLines->hasSelectedText()) {
            copied = FLines->selectedText();
            copied.remove(QChar::ParagraphSeparator).remove(QChar::LineFeed);
        } else if (const QLabel* label = textLabel();
                   label != nullptr && label->hasSelectedText()) {
            copied = label->selectedText();
        }
        QGuiApplication::clipboard()->setText(copied);
    }

    int frameWidth() const {
        const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        const int measured = owner != nullptr && owner->isVisible()
                                 ? owner->frameGeometry().width() - owner->width()
                                 : 0;
        return std::max(measured, 16);
    }

    int limit() const {
        // Qt sizes a box for the screen under the pointer; the box itself opens on its
        // owner's. Whichever is narrower decides.
        int result = widthLimit(screen(), frameWidth());
        if (const QScreen* pointer = QGuiApplication::screenAt(QCursor::pos())) {
            result = std::min(result, widthLimit(pointer, frameWidth()));
        }
        return result;
    }

    int layoutWidth() {
        layout()->invalidate();
        layout()->activate();
        return layout()->totalMinimumSize().width();
    }

    // Qt breaks a text too wide for the box at its spaces; a digest has none, and Qt would cut
    // it off. It is shown instead in as few lines of whole groups as the screen allows, in a
    // label of its own, so the box's text stays the digest itself.
    void breakLongRun() {
        QLabel* label = textLabel();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const QString whole = text();
        if (FLines != nullptr || label == nullptr || grid == nullptr || whole.size() <= kGroup ||
            std::any_of(whole.cbegin(), whole.cend(), [](QChar c) { return c.isSpace(); })) {
            return;
        }
        ensurePolished();
        label->setWordWrap(false);
        const int widthLimit = limit();
        if (layoutWidth() <= widthLimit) {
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
        FLines->setContextMenuPolicy(Qt::NoContextMenu);
        FLines->setAccessibleName(whole);
        FLines->installEventFilter(this);
        label->hide();
        grid->addWidget(FLines, row, column, rowSpan, columnSpan);
        // The box's other children are shown already; a hidden one would not count in the
        // layout's size.
        FLines->show();

        const int groups = int((whole.size() + kGroup - 1) / kGroup);
        for (int lines = 2; lines <= groups; ++lines) {
            FLines->setText(inLines(whole, (groups + lines - 1) / lines));
            if (layoutWidth() <= widthLimit) {
                return;
            }
        }
    }

    bool FQuestion;
    QLabel* FLines = nullptr;
};

QMessageBox::Icon iconOf(unsigned style) {
    switch (style & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int messageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style) {
    const bool yesNo = (style & 0xF) == MB_YESNO;
    Box box(iconOf(style), caption, text, yesNo, owner);
    // Texts come from file names and the system; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (yesNo) {
        // No Esc answer: the question is closed by Yes or No only.
        box.setDefaultButton((style & MB_DEFBUTTON2) != 0 ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closed without a button (the window was destroyed, say): the safe answer.
        return yesNo ? IDNO : IDOK;
    }
}

} // namespace platform::ui
