// Message boxes and the open-file dialog, driven as a user would: the modal driver finds the
// modal widget that the call under test is waiting on and answers it.
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenFileDialog.h"
#include "support/ModalDriver.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using namespace platform::ui;
using testsupport::ModalDriver;

namespace {

QLabel* textLabel(QMessageBox* box) {
    return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boxShowsStyle_data();
    void boxShowsStyle();
    void boxTextIsPlainAndSelectable();
    void fileDialogReturnsChosenPathUnchanged_data();
    void fileDialogReturnsChosenPathUnchanged();
    void fileDialogCancelledLeavesPath();
    void fileDialogHasOneOfEachPart();
    void fileDialogReadsAndWritesNoSettings();
    void fileDialogShowsPlacesWhole_data();
    void fileDialogShowsPlacesWhole();

private:
    QWidget FOwner;
    // The user's settings folder for the whole run, from before the first dialog.
    QTemporaryDir FConfig;
};

void DialogsTest::initTestCase() {
    QVERIFY(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
}

void DialogsTest::boxShowsStyle_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("press"); // text of the button to click
    QTest::addColumn<int>("expected");
    // The question: No is the default, and only Yes or No answers it.
    QTest::addColumn<bool>("question");

    QTest::newRow("digest: blank caption, no icon")
        << "" << 0x0u << int(QMessageBox::NoIcon) << "OK" << IDOK << false;
    QTest::newRow("failure: error icon")
        << "CreateFile" << 0x10u << int(QMessageBox::Critical) << "OK" << IDOK << false;
    QTest::newRow("cancelled: information icon")
        << "" << 0x40u << int(QMessageBox::Information) << "OK" << IDOK << false;
    QTest::newRow("question answered Yes")
        << "Question" << 0x124u << int(QMessageBox::Question) << "Yes" << IDYES << true;
    QTest::newRow("question answered No")
        << "Question" << 0x124u << int(QMessageBox::Question) << "No" << IDNO << true;
}

void DialogsTest::boxShowsStyle() {
    QFETCH(QString, caption);
    QFETCH(unsigned, style);
    QFETCH(int, icon);
    QFETCH(QString, press);
    QFETCH(int, expected);
    QFETCH(bool, question);

    bool seen = false;
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        seen = true;
        QCOMPARE(box->windowTitle(), caption);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->parentWidget(), &FOwner);
        QVERIFY(box->isModal());
        QPushButton* target = nullptr;
        QStringList texts;
        for (QAbstractButton* button : box->buttons()) {
            texts << button->text().remove(QLatin1Char('&'));
            if (button->text().remove(QLatin1Char('&')) == press) {
                target = qobject_cast<QPushButton*>(button);
            }
        }
        QCOMPARE(texts.size(), (style & 0xF) == MB_YESNO ? 2 : 1);
        QVERIFY(target != nullptr);

        // Without CustomizeWindowHint Qt leaves the buttons to the window manager, which adds
        // minimise and maximise.
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), !question);
        QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), !question);

        if (question) {
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            // Esc, and the window manager's close (Alt+F4, the close button), answer nothing.
            QTest::keyClick(box, Qt::Key_Escape);
            QTest::keyClick(box->defaultButton(), Qt::Key_Escape);
            box->close();
            QCoreApplication::processEvents();
            QVERIFY(box->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), box);
        }
        target->click();
    });
    QCOMPARE(messageBox(&FOwner, QStringLiteral("text"), caption, style), expected);
    QVERIFY(seen);
    QCOMPARE(modals.seen().size(), 1);
}

void DialogsTest::boxTextIsPlainAndSelectable() {
    const QString text = QStringLiteral("<b>/tmp/a&b.txt</b>\r\nline two");
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        QLabel* label = textLabel(box);
        QVERIFY(label != nullptr);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), text);
        QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, text, QStringLiteral("Error"), MB_ICONERROR), IDOK);
    QCOMPARE(modals.seen().size(), 1);
}

void DialogsTest::fileDialogReturnsChosenPathUnchanged_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("plain") << "file.bin";
    QTest::newRow("spaces and non-ASCII") << "d ir/f\u00efl\u00e9 \u0436.txt";
    // Well past the 259 characters some platforms allow: still the user's choice.
    QTest::newRow("longer than 259 characters")
        << QString(QStringLiteral("%1/").arg(QString(60, QLatin1Char('a')))).repeated(5) +
               QStringLiteral("last.txt");
}

void DialogsTest::fileDialogReturnsChosenPathUnchanged() {
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(path.size() > relative.size());

    ModalDriver modals;
    modals.onFileDialog([&](QFileDialog* dialog) {
        QCOMPARE(dialog->parentWidget(), &FOwner);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QVERIFY(dialog->isSizeGripEnabled());
        // Typed as a user would, then Enter: the dialog itself decides whether it accepts.
        ModalDriver::typeInto(dialog, path);
    });
    QString chosen = QStringLiteral("untouched");
    QVERIFY(getOpenFileName(&FOwner, chosen));
    QCOMPARE(chosen, path);
    QCOMPARE(modals.fileDialogs(), 1);
}

void DialogsTest::fileDialogCancelledLeavesPath() {
    ModalDriver modals;
    modals.onFileDialog([](QFileDialog* dialog) { dialog->reject(); });
    QString chosen = QStringLiteral("untouched");
    QVERIFY(!getOpenFileName(&FOwner, chosen));
    QCOMPARE(chosen, QStringLiteral("untouched"));
    QCOMPARE(modals.fileDialogs(), 1);
}

// The dialog's helpers find the widgets they work on by type, as Qt 6.4.2 builds its dialog: one
// detailed list, one splitter between the places and the files, one box for the file's name.
// Each is tied here to what the dialog's public API says of it, so a Qt that builds its dialog
// otherwise fails this test instead of leaving the helpers silently idle.
void DialogsTest::fileDialogHasOneOfEachPart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ModalDriver modals;
    modals.onFileDialog([&](QFileDialog* dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QList<QTreeView*> lists = dialog->findChildren<QTreeView*>();
        const QList<QSplitter*> splitters = dialog->findChildren<QSplitter*>();
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(splitters.size(), 1);
        QCOMPARE(edits.size(), 1);

        // The list shows the folder the dialog is in, in the detailed view it opens with, and
        // the helpers have worked on it: its columns no longer stretch the last one.
        QTreeView* list = lists.constFirst();
        dialog->setDirectory(dir.path());
        // Through the program's own proxy, which keeps the header's icon the same at each paint.
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(list->model());
        QVERIFY(proxy != nullptr);
        const auto* model = qobject_cast<const QFileSystemModel*>(proxy->sourceModel());
        QVERIFY(model != nullptr);
        QCOMPARE(dialog->viewMode(), QFileDialog::Detail);
        QTRY_COMPARE(model->filePath(proxy->mapToSource(list->rootIndex())), dir.path());
        QVERIFY(list->isVisible());
        QVERIFY(!list->header()->stretchLastSection());

        // The splitter holds the places, then the files.
        QSplitter* splitter = splitters.constFirst();
        QCOMPARE(splitter->count(), 2);
        auto* places = qobject_cast<QListView*>(splitter->widget(0));
        QVERIFY(places != nullptr && places->model() != nullptr);
        QCOMPARE(places->model()->rowCount(), dialog->sidebarUrls().size());
        QVERIFY(splitter->widget(1)->isAncestorOf(list));

        // The box is where the dialog reads the name of the file chosen: a name that no row of
        // the list holds comes from there alone.
        edits.constFirst()->setText(QStringLiteral("typed.bin"));
        QCOMPARE(dialog->selectedFiles(), QStringList(dir.filePath(QStringLiteral("typed.bin"))));
        dialog->reject();
    });
    QString chosen;
    QVERIFY(!getOpenFileName(&FOwner, chosen));
    QCOMPARE(modals.fileDialogs(), 1);
}

// Qt's own dialog keeps no settings of its own: with the file that Qt 6.4.2's dialog wrote in a
// session (another view, a folder in its history and among its places) in the user's settings
// folder, the dialog shows none of it, and the file stays as it was, with nothing beside it.
void DialogsTest::fileDialogReadsAndWritesNoSettings() {
    QTemporaryDir visited;
    QVERIFY(visited.isValid());
    const QString url = QUrl::fromLocalFile(visited.path()).toString();
    const QByteArray kept = QStringLiteral("[FileDialog]\n"
                                           "history=%1\n"
                                           "lastVisited=%1\n"
                                           "qtVersion=6.4.2\n"
                                           "shortcuts=file:, %1\n"
                                           "sidebarWidth=90\n"
                                           "viewMode=List\n")
                                .arg(url)
                                .toUtf8();
    QFile file(FConfig.filePath(QStringLiteral("QtProject.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size());
    file.close();

    ModalDriver modals;
    modals.onFileDialog([&](QFileDialog* dialog) {
        QCOMPARE(dialog->viewMode(), QFileDialog::Detail);
        QVERIFY2(!dialog->history().contains(visited.path()),
                 qPrintable(dialog->history().join(QLatin1Char(' '))));
        QVERIFY(!dialog->sidebarUrls().contains(QUrl::fromLocalFile(visited.path())));
        QVERIFY(dialog->directory() != QDir(visited.path()));
        dialog->setDirectory(visited.path());
        dialog->setViewMode(QFileDialog::Detail);
        dialog->reject();
    });
    QString chosen;
    QVERIFY(!getOpenFileName(&FOwner, chosen));
    QCOMPARE(modals.fileDialogs(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept);
    QCOMPARE(QDir(FConfig.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList(QStringLiteral("QtProject.conf")));
}

// The places beside the files (the home folder among them) show every name whole, or shortened
// with an ellipsis within the pane when it is longer than the pane may grow, and never scroll
// sideways. Run at several screen sizes and scales (tests/ui/CMakeLists.txt); on the default
// offscreen screen as well, where the dialog may hide the places for want of room.
void DialogsTest::fileDialogShowsPlacesWhole_data() {
    QTest::addColumn<QString>("home"); // the home folder's name
    QTest::newRow("a temporary folder's name") << QStringLiteral("tmp.Gse2XkQ1bL");
    QTest::newRow("a name longer than a pane")
        << QStringLiteral("a-home-folder-whose-name-is-longer-than-any-pane-of-places-holds");
}

void DialogsTest::fileDialogShowsPlacesWhole() {
    QFETCH(QString, home);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = root.filePath(home);
    QVERIFY(QDir().mkpath(path));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(path));

    ModalDriver modals;
    modals.onFileDialog([&](QFileDialog* dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* places = qobject_cast<QAbstractItemView*>(dialog->findChild<QSplitter*>()->widget(0));
        QVERIFY(places != nullptr);
        if (!places->isVisible()) {
            QVERIFY2(qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") &&
                         !qgetenv("QT_QPA_PLATFORM").contains("configfile"),
                     "the screen leaves the places no room");
            dialog->reject();
            return;
        }
        QVERIFY(dialog->sidebarUrls().contains(QUrl::fromLocalFile(path)));
        const QAbstractItemModel* model = places->model();
        QVERIFY(model->rowCount() >= 2);
        QCoreApplication::processEvents();
        QVERIFY(!places->horizontalScrollBar()->isVisible());
        // The view paints each name within the pane: one longer than the pane is shortened
        // with an ellipsis, and any that the pane can hold, up to a quarter of the dialog's
        // width, is whole.
        QCOMPARE(places->textElideMode(), Qt::ElideRight);
        const int pane = places->viewport()->width();
        QStringList cut;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const int needed = places->sizeHintForIndex(index).width();
            if (needed > pane && needed <= dialog->width() / 4) {
                cut << QStringLiteral("%1: %2 of %3")
                           .arg(index.data().toString())
                           .arg(pane)
                           .arg(needed);
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
        dialog->reject();
    });
    QString chosen;
    QVERIFY(!getOpenFileName(&FOwner, chosen));
    qputenv("HOME", oldHome);
    QCOMPARE(modals.fileDialogs(), 1);
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
