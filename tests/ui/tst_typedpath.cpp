// A whole path typed into the open-file dialog's file-name box, then Enter: the dialog returns
// that file, whatever the list and the completer's popup were doing while the path was typed.
// The keys go through the dialog's window as a keyboard's do, so that with the popup shown
// they reach the popup first.
#include "platform/ui/OpenFileDialog.h"
#include "support/ModalDriver.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using testsupport::ModalDriver;

namespace {

QStringList selectedPaths(QFileDialog* dialog) {
    QStringList paths;
    const auto* list = dialog->findChild<QTreeView*>();
    for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
        paths << row.data(Qt::UserRole + 1).toString(); // QFileSystemModel::FilePathRole
    }
    return paths;
}

} // namespace

class TypedPathTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void enterTakesTheTypedFile_data();
    void enterTakesTheTypedFile();

private:
    // Types `text` one key at a time into the dialog's window, waiting `pauseMs` after each.
    static void type(QFileDialog* dialog, const QString& text, int pauseMs);
    // Opens `folder`, a subfolder of the one shown, as a double click on its row does.
    static void doubleClick(QFileDialog* dialog, const QString& folder);

    QWidget FOwner;
};

void TypedPathTest::initTestCase() {
    FOwner.resize(320, 120);
    FOwner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&FOwner));
}

void TypedPathTest::type(QFileDialog* dialog, const QString& text, int pauseMs) {
    for (const QChar c : text) {
        QVERIFY2(c.unicode() < 0x80, "QTest types ASCII only into a window");
        QTest::keyClick(dialog->windowHandle(), char(c.unicode()));
        QTest::qWait(pauseMs);
    }
}

void TypedPathTest::doubleClick(QFileDialog* dialog, const QString& folder) {
    auto* list = dialog->findChild<QTreeView*>();
    QVERIFY(list != nullptr && list->isVisible());
    // The list shows Qt's file-system model through the program's own proxy.
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(list->model());
    QVERIFY(proxy != nullptr);
    const auto* model = qobject_cast<const QFileSystemModel*>(proxy->sourceModel());
    QVERIFY(model != nullptr);
    QModelIndex row;
    QTRY_VERIFY((row = proxy->mapFromSource(model->index(folder))).isValid() &&
                list->visualRect(row).isValid());
    const QPoint at = list->visualRect(row).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(dialog->directory().absolutePath(), folder);
}

void TypedPathTest::enterTakesTheTypedFile_data() {
    // The file typed, under a new temporary folder; the other files and folders there (a
    // folder's name ends in '/'); how the dialog came to its folder before the typing; and the
    // pause after each key (a fast typist, and one slow enough for the listing of each folder
    // typed into to come in between).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("before"); // "", "entered" (typed, then Enter) or "opened"
    QTest::addColumn<int>("pauseMs");

    // Beside the file, a file or a folder whose name starts the file's; beside the path's first
    // folder, one more.
    const QStringList withFile = {QStringLiteral("m/j/a/b"), QStringLiteral("m/k/")};
    const QStringList withFolder = {QStringLiteral("m/j/a/b/"), QStringLiteral("m/n/")};
    for (const QString& before : {QString(), QStringLiteral("entered"), QStringLiteral("opened")}) {
        const QByteArray how =
            before.isEmpty() ? "as opened" : ("after a folder " + before.toUtf8());
        for (const int pause : {1, 30}) {
            const QByteArray at = ", " + QByteArray::number(pause) + " ms a key";
            QTest::newRow("b.txt beside a file b, " + how + at)
                << QStringLiteral("m/j/a/b.txt") << withFile << before << pause;
            QTest::newRow("b.txt beside a folder b, " + how + at)
                << QStringLiteral("m/j/a/b.txt") << withFolder << before << pause;
            QTest::newRow("t.txt alone, " + how + at)
                << QStringLiteral("w/v/u/t.txt") << QStringList() << before << pause;
        }
    }
}

void TypedPathTest::enterTakesTheTypedFile() {
    QFETCH(QString, typed);
    QFETCH(QStringList, others);
    QFETCH(QString, before);
    QFETCH(int, pauseMs);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = root.filePath(typed);
    const QStringList entries = QStringList(others) << typed;
    for (const QString& entry : entries) {
        const QString made = root.filePath(entry);
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(made));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(made).absolutePath()));
            QFile file(made);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("x") == 1);
        }
    }

    QString left; // what the dialog showed when Enter did not take the file
    ModalDriver modals(30000);
    modals.onFileDialog([&](QFileDialog* dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* edit = dialog->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr && edit->completer() != nullptr);
        const QString folder = root.filePath(QStringLiteral("m"));
        QVERIFY(QDir().mkpath(folder));
        if (before == QLatin1String("entered")) {
            type(dialog, folder, pauseMs);
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
            QTRY_COMPARE(dialog->directory().absolutePath(), folder);
        } else if (before == QLatin1String("opened")) {
            dialog->setDirectory(root.path());
            doubleClick(dialog, folder);
            QTest::mouseClick(edit, Qt::LeftButton);
        }
        QTRY_VERIFY(edit->hasFocus());
        type(dialog, path, pauseMs);
        QCOMPARE(edit->text(), path);
        // The popup lists the file typed, and is still up when Enter comes.
        QTRY_VERIFY(edit->completer()->popup()->isVisible());
        const QStringList selected = selectedPaths(dialog);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        if (dialog->isVisible()) {
            left = QStringLiteral("the dialog stayed open in %1 with '%2'; the list had %3 "
                                  "selected")
                       .arg(dialog->directory().absolutePath(), edit->text(),
                            selected.join(QLatin1String(", ")));
            dialog->reject();
        }
    });
    QString chosen;
    const bool accepted = platform::ui::getOpenFileName(&FOwner, chosen);
    QVERIFY2(left.isEmpty(), qPrintable(left));
    QVERIFY(accepted);
    QCOMPARE(chosen, path);
    QCOMPARE(modals.fileDialogs(), 1);
}

QTEST_MAIN(TypedPathTest)
#include "tst_typedpath.moc"
