// The choice of the input file: the desktop's own dialog where the platform theme brings one
// (GTK's, through Debian's qt6-gtk-platformtheme), Qt's widget dialog otherwise. The helpers
// below mend what Qt's widget dialog does; the desktop's dialog has none of their widgets, and
// they leave it alone.
#include "platform/ui/OpenFileDialog.h"

#include "platform/desktop/WindowFrame.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QMimeDatabase>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace platform::ui {
namespace {

// The widgets of Qt's widget dialog that the helpers below work on. QFileDialog gives no access
// to them; they are found by their type, as Qt 6.4.2 builds the dialog: one QTreeView (the
// detailed list of files; the places and the list mode are QListViews), one QSplitter (the
// places, then the files), one QLineEdit (the file's name). The desktop's own dialog has none
// of them. tests/ui/tst_dialogs.cpp (fileDialogHasOneOfEachPart) fails the day Qt builds the
// dialog otherwise.
struct DialogParts {
    explicit DialogParts(const QFileDialog* dialog)
        : list(only<QTreeView>(dialog)), splitter(only<QSplitter>(dialog)),
          nameEdit(only<QLineEdit>(dialog)) {}

    // The one child of type T, or none where there are none or several.
    template <class T> static T* only(const QObject* dialog) {
        const QList<T*> found = dialog->findChildren<T*>();
        return found.size() == 1 ? found.constFirst() : nullptr;
    }

    QTreeView* const list;
    QSplitter* const splitter;
    QLineEdit* const nameEdit;
};

// Qt's own provider finds a file's type and icon by reading the file's first bytes, on the
// dialog's thread as well as on its file-system thread. A read can block for ever: /proc/kmsg,
// a device, a file on a mount whose server is gone. Types and icons here come from the name and
// the file's kind (folder, FIFO, device, socket) only. Seen in Qt 6.4.2, where the dialog stops
// answering in /proc/ as root; no upstream report found. tests/ui/tst_opendialog.cpp fails
// without it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return icon(Drive);
        }
        if (info.isDir()) {
            return icon(Folder);
        }
        const QMimeType type = mimeType(info);
        QIcon themed = QIcon::fromTheme(type.iconName());
        if (themed.isNull()) {
            themed = QIcon::fromTheme(type.genericIconName());
        }
        return themed.isNull() ? icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override {
        if (info.isRoot() || info.isDir()) {
            return QFileIconProvider::type(info); // decided without opening anything
        }
        const QMimeType type = mimeType(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    // MatchExtension: the name's pattern, after a stat that tells FIFOs, devices and sockets
    // apart; never the content.
    QMimeType mimeType(const QFileInfo& info) const {
        return FDatabase.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }

    QMimeDatabase FDatabase;
};

// Qt opens the dialog as wide as its own default, whatever the screen and the scale, and sizes its
// columns from settings it keeps: their texts come out cut in the middle ("25 Dec...:11:34").
// As the dialog is first shown, before it is mapped, the columns take what their texts need and
// the name the rest (giveTheNameTheRest()); the dialog takes the width that leaves the name room,
// as far as the screen has it, with the places beside the files as wide as their names
// (placesWidth()); and on a screen too narrow for that the list of places gives up its room
// first. Seen in Qt 6.4.2; no upstream report found.
// tests/ui/tst_boxes.cpp (fileDialogShowsItsColumnsWhole) fails without it.
class ColumnsFit : public QObject {
public:
    explicit ColumnsFit(QFileDialog* dialog) : QObject(dialog), FDialog(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FDialog && event->type() == QEvent::Show && !FDone) {
            FDone = true;
            fit();
        } else if (watched == FViewport && FViewport != nullptr &&
                   event->type() == QEvent::Resize) {
            giveTheNameTheRest();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit() {
        const DialogParts parts(FDialog);
        QTreeView* const list = parts.list;
        QSplitter* const splitter = parts.splitter;
        const QScreen* screen = FDialog->screen();
        if (list == nullptr || splitter == nullptr || screen == nullptr || splitter->count() != 2) {
            return;
        }
        FList = list;
        FViewport = list->viewport();
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Interactive);
        const QFontMetrics metrics(list->font());
        FShortName = 12 * metrics.averageCharWidth() +
                     list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
        connect(header, &QHeaderView::sectionResized, this, [this](int column) {
            if (column != 0) {
                giveTheNameTheRest();
            }
        });
        list->viewport()->installEventFilter(this);

        // What the columns' texts take in the list's font: a size, a long type, a date and time,
        // and a name as long as a date; and the room around them.
        const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)),
                                                QLocale::ShortFormat);
        const int columns = metrics.horizontalAdvance(QStringLiteral("1023.9 KiB")) +
                            metrics.horizontalAdvance(QStringLiteral("plain text document")) +
                            2 * metrics.horizontalAdvance(date) + 6 * metrics.height();
        FDialog->layout()->activate();
        QWidget* const placesPane = splitter->widget(0);
        const int shown = placesPane->width();
        const int others = FDialog->width() - list->viewport()->width() - shown;
        const int places = placesWidth(placesPane, columns / 2);
        const QRect available = screen->availableGeometry();
        const int room = available.width() - metrics.height();
        int width = std::max(FDialog->width() - shown + places, others + places + columns);
        if (width > room) {
            placesPane->hide();
            width = others + columns;
        }
        FDialog->resize(std::min(width, room),
                        std::min(FDialog->height(), available.height() - 2 * metrics.height()));
        if (!placesPane->isHidden()) {
            FDialog->layout()->activate();
            splitter->setSizes({places, splitter->width() - splitter->handleWidth() - places});
        }
    }

    // The places (the sidebar, a QListView in Qt 6.4.2) open as narrow as Qt's default, whatever
    // their names, and cut them behind a scroll bar ("tmp.Gse2", or "Computer" in a longer
    // language). They take the width of their longest name, up to `most`, and shorten a longer
    // one with an ellipsis instead of scrolling sideways.
    static int placesWidth(QWidget* pane, int most) {
        auto* places = qobject_cast<QAbstractItemView*>(pane);
        if (places == nullptr) {
            return pane->width();
        }
        places->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        places->setTextElideMode(Qt::ElideRight);
        const int needed =
            places->sizeHintForColumn(0) + 2 * places->frameWidth() +
            places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
        return std::min(needed, most);
    }

    // The name takes what the other columns leave, as a stretched column would; where they leave
    // too little it keeps the room of a short name, and the list scrolls sideways rather than
    // hide the names.
    void giveTheNameTheRest() {
        QHeaderView* header = FList->header();
        int others = 0;
        for (int column = 1; column < header->count(); ++column) {
            others += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
        }
        const int rest = FList->viewport()->width() - others;
        header->resizeSection(0, std::max(rest, FShortName));
    }

    QFileDialog* const FDialog;
    QTreeView* FList = nullptr;
    // Kept from the start: the viewport's events still come while the list is being destroyed,
    // when asking the list for its viewport is no longer allowed.
    QWidget* FViewport = nullptr;
    int FShortName = 0;
    bool FDone = false;
};

// The dialog returns the rows selected in its list before the text of its file-name box. While a
// path is typed it selects the row of each start of the text that names an entry, and gives it
// up at the next key; but when the list re-sorts between two keys (the listing of a folder just
// typed into comes in), the selection model leaves such a row out of the selected rows it tells
// the dialog of until the selection next changes, so it is never given up. Enter then returns
// the file whose name starts the one typed, or opens the folder whose name does, with the name's
// box emptied. A text that names an existing file is the file meant: Enter clears the list's
// selection first, and the dialog takes the text. The keys come to the completer's popup while
// it is up, to the box otherwise. Seen in Qt 6.4.2; no upstream report found.
// tests/ui/tst_typedpath.cpp fails without it.
class TypedFileFirst : public QObject {
public:
    explicit TypedFileFirst(QFileDialog* dialog) : QObject(dialog), FDialog(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FDialog && event->type() == QEvent::Show && FEdit == nullptr) {
            watch();
        } else if (event->type() == QEvent::KeyPress && FEdit != nullptr &&
                   (watched == FEdit || watched == FPopup) &&
                   isPlainEnter(static_cast<const QKeyEvent*>(event)) && textNamesAFile()) {
            FList->selectionModel()->clear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch() {
        const DialogParts parts(FDialog);
        QLineEdit* const edit = parts.nameEdit;
        QAbstractItemView* const list = parts.list;
        if (edit == nullptr || list == nullptr || list->selectionModel() == nullptr) {
            return;
        }
        FEdit = edit;
        FList = list;
        edit->installEventFilter(this);
        if (QCompleter* completer = edit->completer()) {
            FPopup = completer->popup(); // installed after the completer's own filter: asked first
            FPopup->installEventFilter(this);
        }
    }

    static bool isPlainEnter(const QKeyEvent* key) {
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
               (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    }

    // Read as the dialog reads it, relative to the folder shown. Anything else (a folder, a name
    // that is not there, "~/...") is the dialog's own to answer.
    bool textNamesAFile() const {
        const QString text = FEdit->text();
        if (text.isEmpty()) {
            return false;
        }
        const QFileInfo info(FDialog->directory().filePath(text));
        return info.exists() && !info.isDir();
    }

    QFileDialog* const FDialog;
    QLineEdit* FEdit = nullptr;
    QAbstractItemView* FList = nullptr;
    QWidget* FPopup = nullptr;
};

// Qt's file-system model answers the list's header with a new image of its first column's icon
// room at every paint; each becomes a pixmap that draws into Qt's pixmap cache under keys of its
// own, which Qt 6.4.2 never forgets (SteadyIconsStyle.h): some 2 KiB a dialog. The first answer,
// kept as a pixmap, draws under the same keys each time.
class SteadyHeaderIcons : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        QVariant value = QIdentityProxyModel::headerData(section, orientation, role);
        if (role != Qt::DecorationRole || !value.canConvert<QPixmap>()) {
            return value;
        }
        // Kept to the end of the process, past the application object the pixmaps were made under.
        static auto* const kept = new QHash<int, QPixmap>;
        auto found = kept->constFind(section);
        if (found == kept->constEnd()) {
            found = kept->insert(section, qvariant_cast<QPixmap>(value));
        }
        return *found;
    }
};

bool chooseFile(QWidget* owner, QString& path) {
    // Outlives the dialog: its file-system thread asks the provider until the dialog is gone.
    NameOnlyIconProvider icons;
    // No title, filter or start folder of our own: the dialog's defaults show (the title as
    // below). Symbolic links stay as chosen, so the file opened is the one named.
    QFileDialog dialog(owner);
    // Qt's own dialog titles itself with its word "Open" in its translation (Qt 6.4.2's
    // QFileDialog::tr("Open")); the desktop's shows the title it is given, and Qt gives it none.
    // It is given Qt's word. tests/e2e/gtkdialog.sh, in English and in German, fails without it,
    // and the day Qt's word changes.
    dialog.setWindowTitle(QFileDialog::tr("Open"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog.setIconProvider(&icons);
    dialog.setSizeGripEnabled(true);
    // The program's other windows wear the frame the program draws itself; so does Qt's dialog.
    if (desktop::WindowFrame::wanted()) {
        desktop::WindowFrame::install(&dialog);
    }
    new ColumnsFit(&dialog);
    new TypedFileFirst(&dialog);
    dialog.setProxyModel(new SteadyHeaderIcons(&dialog));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty()) {
        return false;
    }
    path = chosen.constFirst();
    return true;
}

} // namespace

bool getOpenFileName(QWidget* owner, QString& path) {
    // Qt 6.4.2's widget dialog keeps its history, its last folder, its places, its view and its
    // columns in the user's QtProject.conf, read as each dialog is made and rewritten as each one
    // goes (the desktop's dialog shown in its place too), and no option of QFileDialog turns that
    // off. The program keeps no settings: Qt's settings of the native format, the only ones the
    // process has, point where no file can be (under /dev/null, which is no folder), so the
    // dialog reads none and writes none. tests/e2e/nosettings.sh and tests/ui/tst_dialogs.cpp
    // (fileDialogReadsAndWritesNoSettings) fail without it.
    static const bool once = [] {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null"));
        }
        return true;
    }();
    Q_UNUSED(once);
    return chooseFile(owner, path);
}

} // namespace platform::ui
