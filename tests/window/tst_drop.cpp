// Files dropped onto the main window, on the offscreen platform: the drag's events go to the
// window as the platform delivers them (enter, move, drop, at a point over the controls), with
// real files and the real engine; what the window answered, and the boxes it showed, are read.
#include "MainWindowControls.h"
#include "platform/system/ErrorText.h"
#include "platform/ui/Application.h"
#include "support/ModalDriver.h"
#include "uMain.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

using platform::ui::Application;

namespace {

constexpr Qt::DropActions FileManagerActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// What the window answered to each event of one drag.
struct Answers {
    bool enter = false;
    bool move = false;
    bool drop = false;
    Qt::DropAction action = Qt::IgnoreAction; // the drop's, as the source is told it
};

// One drag over the window, ended by a drop, as the platform sends it to the window: the
// window finds the control under the point and passes the events up to whoever takes drops.
Answers dragAndDrop(const QMimeData& data, Qt::DropActions actions = FileManagerActions) {
    QWindow* window = frmMain->windowHandle();
    const QPointF over = rgHashes()->geometry().center();
    Answers answers;
    QDragEnterEvent enter(over.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    answers.enter = enter.isAccepted();
    QDragMoveEvent move(over.toPoint() + QPoint(3, 1), actions, &data, Qt::LeftButton,
                        Qt::NoModifier);
    move.setAccepted(enter.isAccepted());
    QCoreApplication::sendEvent(window, &move);
    answers.move = move.isAccepted();
    // Sent whatever the answers were: a source may drop where it was told not to.
    QDropEvent drop(over + QPointF(3, 1), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    answers.drop = drop.isAccepted();
    answers.action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return answers;
}

// A list of URIs as a file manager sends it: the text/uri-list bytes, CR LF after each.
std::unique_ptr<QMimeData> uriList(const QList<QByteArray>& uris) {
    auto data = std::make_unique<QMimeData>();
    QByteArray list;
    for (const QByteArray& uri : uris) {
        list += uri + "\r\n";
    }
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

// The file URI of a name given as its bytes, every byte outside the unreserved set escaped.
QByteArray fileUri(const QByteArray& bytes) {
    return "file://" + bytes.toPercentEncoding("/");
}

bool closeWouldGoThrough() {
    return Application::instance()->queryEndSession();
}

} // namespace

class TfrmMainDropTest : public QObject {
    Q_OBJECT

private:
    // A folder of each test's own; Qt cannot remove a name that is not UTF-8, so every file
    // is removed by its bytes.
    std::optional<QTemporaryDir> FDir;
    QList<QByteArray> FFiles;
    std::optional<testsupport::ModalDriver> FModals;
    // Run inside each box as it comes up, before the box is answered with its default.
    std::function<void()> FInBox;
    struct SeenBox {
        QString text;
        QString title;
        bool busy = false;
        bool controlsEnabled = true;
    };
    QList<SeenBox> FBoxes;

    // A file of CONTENT whose name is BYTES (any bytes but '/' and NUL) in the test's folder.
    QByteArray makeFile(const QByteArray& bytes, const QByteArray& content) {
        const QByteArray path = QFile::encodeName(FDir->path()) + '/' + bytes;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size()) {
            qFatal("cannot write %s", path.constData());
        }
        ::close(fd);
        FFiles.append(path);
        return path;
    }

    // Runs whatever the drop queued: the computation it starts, with its boxes, runs here.
    static void afterDrop() { QCoreApplication::sendPostedEvents(); }

    void expectRefused(const Answers& answers) {
        QVERIFY(!answers.enter);
        QVERIFY(!answers.move);
        QVERIFY(!answers.drop);
        QCOMPARE(answers.action, Qt::IgnoreAction);
    }

private slots:
    void init() {
        FDir.emplace();
        QVERIFY(FDir->isValid());
        FBoxes.clear();
        FInBox = nullptr;
        Application::instance()->createForm(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        FModals.emplace();
        FModals->onBox([this](QMessageBox* box) {
            FBoxes.append({box->text(), box->windowTitle(), !closeWouldGoThrough(),
                           btnComputeHash()->isEnabled() || rgHashes()->isEnabled()});
            if (FInBox) {
                std::exchange(FInBox, nullptr)();
            }
            box->defaultButton()->click();
        });
    }

    void cleanup() {
        FModals.reset();
        delete frmMain;
        frmMain = nullptr;
        for (const QByteArray& file : std::exchange(FFiles, {})) {
            ::unlink(file.constData());
        }
        FDir.reset();
    }

    // Each drag as a file manager or another program sends it, and whether the idle window
    // takes it: a taken one is computed as a file chosen in the dialog, a refused one is told
    // so at once and changes nothing.
    void rules_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("row");       // the algorithm selected
        QTest::addColumn<QString>("box");   // the box's text; empty: refused
        QTest::addColumn<QString>("title"); // the box's title
        // RFC 1321 A.5, FIPS 180-4.
        const QString md5abc = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
        QTest::newRow("one file") << "one" << 2 << md5abc << "";
        QTest::newRow("one file, SHA1 selected")
            << "one" << 3 << "A9993E364706816ABA3E25717850C26C9CD0D89D"
            << "";
        QTest::newRow("spaces in the name") << "spaces" << 2 << md5abc << "";
        QTest::newRow("an escaped percent is decoded once") << "percent" << 2 << md5abc << "";
        QTest::newRow("a name that is not UTF-8") << "latin1" << 2 << md5abc << "";
        QTest::newRow("UTF-8 left unescaped in the URI") << "raw utf-8" << 2 << md5abc << "";
        QTest::newRow("file://localhost/") << "localhost" << 2 << md5abc << "";
        QTest::newRow("a path longer than 259 characters") << "long" << 2 << md5abc << "";
        QTest::newRow("a symbolic link to a file") << "link" << 2 << md5abc << "";
        QTest::newRow("a file that is gone: the open fails as from the dialog")
            << "gone" << 2 << QString::fromStdString(platform::errorText(ENOENT)) << "CreateFile";
        QTest::newRow("two files") << "two" << 2 << ""
                                   << "";
        QTest::newRow("an empty list") << "empty" << 2 << ""
                                       << "";
        QTest::newRow("a folder") << "folder" << 2 << ""
                                  << "";
        QTest::newRow("a symbolic link to a folder") << "folder link" << 2 << ""
                                                     << "";
        QTest::newRow("an http URL") << "http" << 2 << ""
                                     << "";
        QTest::newRow("a file on another host") << "other host" << 2 << ""
                                                << "";
        QTest::newRow("a relative file URI") << "relative" << 2 << ""
                                             << "";
        QTest::newRow("an escaped slash") << "escaped slash" << 2 << ""
                                          << "";
        QTest::newRow("a path as plain text") << "text" << 2 << ""
                                              << "";
        QTest::newRow("a source that offers only a move") << "move only" << 2 << ""
                                                          << "";
    }

    void rules() {
        QFETCH(QString, kind);
        QFETCH(int, row);
        QFETCH(QString, box);
        QFETCH(QString, title);
        const QByteArray dir = QFile::encodeName(FDir->path());
        const QByteArray abc = makeFile("input", "abc");
        // Names a wrong decoding would reach instead, each holding something else.
        makeFile("aAb", "decoded twice");
        makeFile("caf\xEF\xBF\xBD", "U+FFFD in place of the byte");
        std::unique_ptr<QMimeData> data;
        Qt::DropActions actions = FileManagerActions;
        if (kind == "one" || kind == "gone" || kind == "move only") {
            data = uriList({fileUri(kind == "gone" ? dir + "/not there" : abc)});
            actions = kind == "move only" ? Qt::MoveAction : actions;
        } else if (kind == "spaces") {
            data = uriList({fileUri(makeFile(" some  file ", "abc"))});
        } else if (kind == "percent") {
            data = uriList({fileUri(makeFile("a%41b", "abc"))});
            QVERIFY(data->data("text/uri-list").contains("a%2541b"));
        } else if (kind == "latin1") {
            data = uriList({fileUri(makeFile("caf\xE9", "abc"))});
        } else if (kind == "raw utf-8") {
            makeFile("caf\xC3\xA9", "abc");
            data = uriList({"file://" + dir + "/caf\xC3\xA9"});
        } else if (kind == "localhost") {
            data = uriList({"file://localhost" + abc});
        } else if (kind == "long") {
            QByteArray path = dir;
            for (int level = 0; level < 4; ++level) {
                path += '/' + QByteArray(70, 'd');
                QVERIFY(QDir().mkpath(QFile::decodeName(path)));
            }
            const QByteArray name = path.mid(dir.size() + 1) + "/input";
            QVERIFY(name.size() > 259);
            data = uriList({fileUri(makeFile(name, "abc"))});
        } else if (kind == "link") {
            QCOMPARE(::symlink(abc.constData(), (dir + "/link").constData()), 0);
            data = uriList({fileUri(dir + "/link")});
        } else if (kind == "two") {
            data = uriList({fileUri(abc), fileUri(makeFile("other", "xyz"))});
        } else if (kind == "empty") {
            data = uriList({});
        } else if (kind == "folder" || kind == "folder link") {
            QVERIFY(QDir(FDir->path()).mkdir("folder"));
            QCOMPARE(::symlink((dir + "/folder").constData(), (dir + "/folder link").constData()),
                     0);
            data = uriList({fileUri(dir + '/' + kind.toUtf8())});
        } else if (kind == "http") {
            data = uriList({"http://127.0.0.1" + abc});
        } else if (kind == "other host") {
            data = uriList({"file://elsewhere" + abc});
        } else if (kind == "relative") {
            data = uriList({"file:input"});
        } else if (kind == "escaped slash") {
            QVERIFY(QDir(FDir->path()).mkdir("sub"));
            makeFile("sub/input", "abc");
            data = uriList({"file://" + dir + "/sub%2Finput"});
        } else if (kind == "text") {
            data = std::make_unique<QMimeData>();
            data->setText(QFile::decodeName(abc));
        } else {
            QFAIL(qPrintable("no such case: " + kind));
        }

        rgHashes()->button(row)->click();
        barProgress()->setValue(37);
        barStatus()->setPanelText(1, QStringLiteral("12 ms"));
        const Answers answers = dragAndDrop(*data, actions);
        // Nothing is started inside the drop itself: the source waits for its answer.
        QVERIFY(FModals->seen().isEmpty());
        QVERIFY(btnComputeHash()->isEnabled());
        afterDrop();

        QCOMPARE(FModals->fileDialogs(), 0);
        if (box.isEmpty()) {
            expectRefused(answers);
            QVERIFY(FModals->seen().isEmpty());
            QCOMPARE(barProgress()->value(), 37);
            QCOMPARE(barStatus()->panelText(1), QStringLiteral("12 ms"));
        } else {
            QVERIFY(answers.enter);
            QVERIFY(answers.move);
            QVERIFY(answers.drop);
            // Copied, never moved: a source told of a move deletes its file.
            QCOMPARE(answers.action, Qt::CopyAction);
            QCOMPARE(FBoxes.size(), 1);
            QCOMPARE(FBoxes.constFirst().text, box);
            QCOMPARE(FBoxes.constFirst().title, title);
            QVERIFY(FBoxes.constFirst().busy);
            QVERIFY(!FBoxes.constFirst().controlsEnabled);
            if (title.isEmpty()) {
                QCOMPARE(barProgress()->value(), 100);
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ ms$"))
                             .match(barStatus()->panelText(1))
                             .hasMatch(),
                         qPrintable(barStatus()->panelText(1)));
            } else {
                QCOMPARE(barStatus()->panelText(1), QStringLiteral("..."));
                QCOMPARE(barProgress()->value(), 0);
            }
        }
        QCOMPARE(rgHashes()->itemIndex(), row);
        QVERIFY(btnComputeHash()->isEnabled());
        QVERIFY(rgHashes()->isEnabled());
        QVERIFY(closeWouldGoThrough());
    }

    // While the window is not idle a drop of a good file is refused, and what stands open
    // goes on as if no drag had come.
    void refusedUnlessIdle_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("during a computation") << "computing";
        QTest::newRow("while the digest box is open") << "box";
        QTest::newRow("while the cancel question is open") << "question";
        QTest::newRow("while the file dialog is open") << "dialog";
        QTest::newRow("while a dropped file waits to start") << "pending";
    }

    void refusedUnlessIdle() {
        QFETCH(QString, when);
        const auto good = uriList({fileUri(makeFile("good", "abc"))});
        const QByteArray longFile = makeFile("long", QByteArray(64 * 32768, 'l'));
        std::optional<Answers> answers;
        const auto tryIt = [&] { answers = dragAndDrop(*good); };
        const auto longDrop = uriList({fileUri(longFile)});
        if (when == "computing") {
            // The drag comes in with the progress step's dispatch of the window's events.
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [&, timer] {
                if (!btnComputeHash()->isEnabled()) {
                    timer->deleteLater();
                    timer->stop();
                    tryIt();
                }
            });
            timer->start(0);
            QVERIFY(dragAndDrop(*longDrop).drop);
        } else if (when == "box") {
            FInBox = tryIt;
            QVERIFY(dragAndDrop(*longDrop).drop);
        } else if (when == "question") {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [timer] {
                if (!btnComputeHash()->isEnabled()) {
                    timer->deleteLater();
                    timer->stop();
                    QVERIFY(!frmMain->close());
                }
            });
            timer->start(0);
            FInBox = tryIt; // the first box is the question; No goes on
            QVERIFY(dragAndDrop(*longDrop).drop);
        } else if (when == "dialog") {
            // From the dialog's own loop, as a drag comes in while it is up.
            FModals->onFileDialog([&](QFileDialog* dialog) {
                QTimer::singleShot(0, dialog, [&, dialog] {
                    tryIt();
                    dialog->reject();
                });
            });
            QTest::keyClick(frmMain, Qt::Key_Return);
        } else {
            QVERIFY(dragAndDrop(*longDrop).drop);
            tryIt();
        }
        afterDrop();
        QVERIFY(answers.has_value());
        expectRefused(*answers);
        QCOMPARE(FModals->fileDialogs(), when == "dialog" ? 1 : 0);
        // Only the long file's digest, after the question's No where it was put.
        QCOMPARE(FBoxes.size(), when == "dialog" ? 0 : when == "question" ? 2 : 1);
        if (when == "question") {
            QCOMPARE(FBoxes.constFirst().title, QStringLiteral("Question"));
        }
        if (!FBoxes.isEmpty()) {
            QCOMPARE(FBoxes.constLast().title, QString());
            QCOMPARE(FBoxes.constLast().text.size(), 32);
            QVERIFY(FBoxes.constLast().text != QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        }
        QVERIFY(btnComputeHash()->isEnabled());
        QVERIFY(closeWouldGoThrough());

        // Idle again, the window takes the same drag.
        const Answers again = dragAndDrop(*good);
        afterDrop();
        QVERIFY(again.drop);
        QCOMPARE(FBoxes.constLast().text, QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    }

    // A drag that came in while the window was idle is refused from the moment a computation
    // begins under it, and taken again once the window is idle.
    void answerFollowsTheWindow() {
        const auto good = uriList({fileUri(makeFile("good", "abc"))});
        QWindow* window = frmMain->windowHandle();
        const QPoint over = rgHashes()->geometry().center();
        QDragEnterEvent enter(over, FileManagerActions, good.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        std::optional<bool> movedWhileBusy;
        FInBox = [&] {
            QDragMoveEvent move(over, FileManagerActions, good.get(), Qt::LeftButton,
                                Qt::NoModifier);
            move.setAccepted(true);
            QCoreApplication::sendEvent(window, &move);
            movedWhileBusy = move.isAccepted();
        };
        FModals->typeIntoFileDialog(QFile::decodeName(makeFile("chosen", "abc")));
        QTest::keyClick(frmMain, Qt::Key_Return);
        QCOMPARE(movedWhileBusy, std::optional<bool>(false));
        QDragMoveEvent move(over, FileManagerActions, good.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QVERIFY(move.isAccepted());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        afterDrop();
        QCOMPARE(FBoxes.size(), 1);
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle(QStringLiteral("Orvalis"));
    TfrmMainDropTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drop.moc"
