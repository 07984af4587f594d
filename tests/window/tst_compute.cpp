// The Compute command as a user meets it, on the offscreen platform: the real dialog answered
// with a typed path, the real engine on real files, the real boxes read and answered by a
// timer, and close attempts made while the computation runs.
#include "MainWindowControls.h"
#include "digest/ComputeFileHash.h"
#include "platform/system/ErrorText.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "support/ModalDriver.h"
#include "uMain.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

using platform::ui::Application;

namespace {

// What a box showed, and the window's state while it stood open.
struct SeenBox : testsupport::SeenModal {
    bool busy = false;
    bool controlsEnabled = true;
    bool closeRefused = false;
    int progress = -1; // the bar when the box came up, which tells how far the engine got
};

// Whether a close would go through now, asked as the session manager asks before a log-out:
// the window's answer, with nothing closed. A busy window refuses and remembers the request.
bool closeWouldGoThrough() {
    return Application::instance()->queryEndSession();
}

} // namespace

class TfrmMainComputeTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    // Answers whatever modal widget shows up: the file dialog gets FPath typed into it (or
    // is cancelled when FPath is empty); a box is recorded with the window's state and
    // answered by FAnswer.
    std::optional<testsupport::ModalDriver> FModals;
    QString FPath;
    std::function<QMessageBox::StandardButton(const SeenBox&)> FAnswer;
    QList<SeenBox> FBoxes;

    QString makeFile(const QString& name, const QByteArray& content) {
        const QString path = FDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    void answerBox(QMessageBox* box) {
        SeenBox seen{FModals->seen().constLast(), !closeWouldGoThrough(),
                     btnComputeHash()->isEnabled() || rgHashes()->isEnabled(), false,
                     barProgress()->value()};
        if (box->windowTitle() != QLatin1String("Question") && seen.busy) {
            // A close while an outcome stands open is one during the computation. (After a
            // Yes to the question the window is no longer busy, and a close would go through.)
            seen.closeRefused = !frmMain->close() && frmMain->isVisible();
        }
        FBoxes.append(seen);
        const QMessageBox::StandardButton answer =
            FAnswer ? FAnswer(seen) : QMessageBox::StandardButton::NoButton;
        QAbstractButton* button =
            answer != QMessageBox::NoButton ? box->button(answer) : box->defaultButton();
        QVERIFY(button != nullptr);
        button->click();
    }

    // Presses Compute as a user would (Enter) with `path` to be chosen in the dialog.
    void compute(const QString& path, int row = 2) {
        FPath = path;
        FModals->typeIntoFileDialog(path);
        rgHashes()->button(row)->click();
        QTest::keyClick(frmMain, Qt::Key_Return);
    }

    // Runs `act` once, at the first dispatch of events after the computation has started.
    void duringComputation(std::function<void()> act) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, act] {
            if (!btnComputeHash()->isEnabled()) {
                timer->stop();
                timer->deleteLater();
                act();
            }
        });
        timer->start(0);
    }

private slots:
    void init() {
        QVERIFY(FDir.isValid());
        FBoxes.clear();
        FAnswer = nullptr;
        Application::instance()->createForm(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        FModals.emplace();
        FModals->onBox([this](QMessageBox* box) { answerBox(box); });
    }

    void cleanup() {
        FModals.reset();
        delete frmMain;
        frmMain = nullptr;
    }

    void cancellingTheDialogChangesNothing() {
        barProgress()->setValue(37);
        barStatus()->setPanelText(1, QStringLiteral("12 ms"));
        compute(QString());
        QCOMPARE(FModals->fileDialogs(), 1);
        QCOMPARE(FModals->seen().size(), 1);
        QVERIFY(FBoxes.isEmpty());
        QCOMPARE(barProgress()->value(), 37);
        QCOMPARE(barStatus()->panelText(1), QStringLiteral("12 ms"));
        QVERIFY(btnComputeHash()->isEnabled());
        QVERIFY(rgHashes()->isEnabled());
        QVERIFY(closeWouldGoThrough());
    }

    void digestBox_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("name");
        const QString plain = QStringLiteral("input");
        // RFC 1321 A.5 and FIPS 180-4's "abc" examples.
        QTest::newRow("MD5, empty file")
            << 2 << QByteArray() << "D41D8CD98F00B204E9800998ECF8427E" << 0 << plain;
        QTest::newRow("MD5, abc") << 2 << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72"
                                  << 100 << plain;
        QTest::newRow("SHA1, abc")
            << 3 << QByteArray("abc") << "A9993E364706816ABA3E25717850C26C9CD0D89D" << 100 << plain;
        QTest::newRow("SHA256, abc")
            << 4 << QByteArray("abc")
            << "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD" << 100 << plain;
        // Longer than the 259 characters some platforms allow: still the user's choice.
        QTest::newRow("MD5, abc, path longer than 259 characters")
            << 2 << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72" << 100
            << QString(QString(70, QLatin1Char('d')) + QLatin1Char('/')).repeated(4) +
                   QStringLiteral("input");
    }

    void digestBox() {
        QFETCH(int, row);
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QFETCH(int, bar);
        QFETCH(QString, name);
        QVERIFY(QDir(FDir.path()).mkpath(QFileInfo(FDir.filePath(name)).path()));
        barProgress()->setValue(55);
        compute(makeFile(name, content), row);
        QCOMPARE(FBoxes.size(), 1);
        const SeenBox& box = FBoxes.constFirst();
        QCOMPARE(box.text, digest);
        QCOMPARE(box.title, QString());
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY2(box.readable.contains(digest), qPrintable(box.readable.join(" | ")));
        QVERIFY(box.busy);
        QVERIFY(!box.controlsEnabled);
        QVERIFY(box.closeRefused);
        QCOMPARE(barProgress()->value(), bar);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ ms$"))
                     .match(barStatus()->panelText(1))
                     .hasMatch(),
                 qPrintable(barStatus()->panelText(1)));
        QVERIFY(btnComputeHash()->isEnabled());
        QVERIFY(rgHashes()->isEnabled());
        QVERIFY(closeWouldGoThrough());
        QVERIFY(frmMain->isVisible());
    }

    void barPositions_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("positions"); // the bar's values, in order, after the reset
        QTest::newRow("1 byte") << 1 << QList<int>{100};
        QTest::newRow("32769 bytes") << 32769 << QList<int>{100};
        QTest::newRow("262144 bytes") << 262144 << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
        QTest::newRow("327680 bytes") << 327680 << QList<int>{20, 40, 60, 80, 100};
        QTest::newRow("6553600 bytes")
            << 6553600 << QList<int>{11, 22, 33, 44, 55, 66, 77, 88, 99, 100};
    }

    void barPositions() {
        QFETCH(int, size);
        QFETCH(QList<int>, positions);
        const QString path = makeFile(QStringLiteral("sized"), QByteArray(size, 'x'));
        barProgress()->setValue(100);
        QSignalSpy changes(barProgress(), &QProgressBar::valueChanged);
        compute(path);
        QList<int> seen;
        for (const QList<QVariant>& change : changes) {
            seen.append(change.at(0).toInt());
        }
        QCOMPARE(seen.value(0), 0); // the reset when the computation starts
        QCOMPARE(seen.mid(1), positions);
        QCOMPARE(FBoxes.size(), 1);
    }

    // The callback itself, for reports that no steady file produces.
    void percentages_data() {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("bytesDone");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("12.5 goes to 12") << 8LL << 1LL << 0 << 12;
        QTest::newRow("37.5 goes to 38") << 8LL << 3LL << 0 << 38;
        QTest::newRow("62.5 goes to 62") << 400LL << 250LL << 40 << 62;
        QTest::newRow("87.5 goes to 88") << 400LL << 350LL << 70 << 88;
        QTest::newRow("99.5 goes to 100") << 200LL << 199LL << 99 << 100;
        QTest::newRow("exactly 10 more is no move") << 10LL << 1LL << 0 << 0;
        QTest::newRow("11 more moves") << 100LL << 11LL << 0 << 11;
        QTest::newRow("100 is written however close") << 50LL << 50LL << 95 << 100;
        QTest::newRow("past 2^32 bytes") << (5LL << 30) << (5LL << 29) + (1LL << 28) << 0 << 55;
        QTest::newRow("grown past its size: full") << 3LL << 4LL << 60 << 100;
        QTest::newRow("grown far past its size") << 1LL << (1LL << 40) << 0 << 100;
        QTest::newRow("empty when measured, grown since") << 0LL << 32768LL << 0 << 100;
    }

    void percentages() {
        QFETCH(qint64, fileSize);
        QFETCH(qint64, bytesDone);
        QFETCH(int, before);
        QFETCH(int, after);
        barProgress()->setValue(before);
        QVERIFY(HashProgressProc("unused", fileSize, bytesDone));
        QCOMPARE(barProgress()->value(), after);
    }

    void closeDuringComputation_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("yes");
        QTest::newRow("one attempt, Yes") << "close" << 1 << true;
        QTest::newRow("one attempt, No") << "close" << 1 << false;
        QTest::newRow("three attempts in one block give one question, No") << "close" << 3 << false;
        QTest::newRow("the window manager's close, No") << "window manager" << 1 << false;
        QTest::newRow("the session's end, twice, Yes") << "session" << 2 << true;
    }

    void closeDuringComputation() {
        QFETCH(QString, way);
        QFETCH(int, attempts);
        QFETCH(bool, yes);
        // Nine blocks: each moves the bar by more than the ten points it waits for, so the bar
        // tells block by block how far the engine has got.
        const QByteArray content(9 * 32768, 'q');
        const QString path = makeFile(QStringLiteral("long"), content);
        int progressAtClose = -1;
        bool refused = true;
        duringComputation([&] {
            progressAtClose = barProgress()->value();
            for (int attempt = 0; attempt < attempts; ++attempt) {
                if (way == QLatin1String("close")) {
                    refused = !frmMain->close() && refused;
                } else if (way == QLatin1String("window manager")) {
                    frmMain->windowHandle()->close();
                } else {
                    refused = !closeWouldGoThrough() && refused;
                }
                refused = frmMain->isVisible() && refused;
            }
        });
        FAnswer = [yes](const SeenBox& box) {
            return box.title == QLatin1String("Question") && yes ? QMessageBox::Yes
                                                                 : QMessageBox::NoButton;
        };
        compute(path, 0);

        QVERIFY(progressAtClose >= 0); // the attempts were made
        QVERIFY(refused);
        QVERIFY(frmMain->isVisible());
        QCOMPARE(FBoxes.size(), 2);
        const SeenBox& question = FBoxes.at(0);
        QCOMPARE(question.title, QStringLiteral("Question"));
        QCOMPARE(question.text, QStringLiteral("Do you want to cancel the operation?"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.readable.value(0), question.title);
        QVERIFY(question.readable.contains(question.text));
        // The close was dispatched after a block; the question comes with the next one, before
        // that block is drawn, and a Yes stops after it.
        QVERIFY(progressAtClose > 0);
        QCOMPARE(question.progress, progressAtClose);

        const SeenBox& outcome = FBoxes.at(1);
        QCOMPARE(outcome.title, QString());
        QVERIFY(outcome.busy == !yes);
        QVERIFY(!outcome.controlsEnabled);
        if (yes) {
            QCOMPARE(outcome.text, QStringLiteral("Cancelled by the user."));
            QCOMPARE(outcome.icon, QMessageBox::Information);
            QVERIFY(outcome.progress > question.progress);
            QVERIFY(barProgress()->value() < 100);
        } else {
            QCOMPARE(outcome.icon, QMessageBox::NoIcon);
            QCOMPARE(outcome.text.size(), 32); // the MD2 digest, computed to the end
            QCOMPARE(barProgress()->value(), 100);
        }
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+ ms$"))
                    .match(barStatus()->panelText(1))
                    .hasMatch());
        QVERIFY(btnComputeHash()->isEnabled());
        // Idle again: a close would go through at once.
        QVERIFY(closeWouldGoThrough());
    }

    void closeLeftOverFromEarlierComputationAsksNothing() {
        // A one-block file: the close is refused in the only report's dispatch, and no report
        // follows to ask about it.
        duringComputation([] { QVERIFY(!frmMain->close()); });
        compute(makeFile(QStringLiteral("one block"), QByteArray(32768, 'a')));
        QCOMPARE(FBoxes.size(), 1);
        QVERIFY(FBoxes.constFirst().title.isEmpty());

        compute(makeFile(QStringLiteral("many blocks"), QByteArray(8 * 32768, 'b')));
        QCOMPARE(FBoxes.size(), 2);
        QCOMPARE(FBoxes.at(1).title, QString());
        QCOMPARE(FBoxes.at(1).text.size(), 32);

        // A close asked for once the window is idle goes through and takes the leftover
        // request with it: a later progress report asks nothing either.
        duringComputation([] { QVERIFY(!frmMain->close()); });
        compute(makeFile(QStringLiteral("one block again"), QByteArray(32768, 'c')));
        QCOMPARE(FBoxes.size(), 3);
        QVERIFY(closeWouldGoThrough());
        QVERIFY(HashProgressProc("unused", 2, 1));
        QCOMPARE(FBoxes.size(), 3);
    }

    void failureBoxes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("step");
        QTest::addColumn<uint>("error");
        QTest::newRow("locked by a writer") << "locked"
                                            << "CreateFile" << uint(platform::kErrorFileLocked);
        QTest::newRow("a pipe") << "fifo"
                                << "CreateFile" << uint(platform::kErrorNotRegularFile);
        QTest::newRow("a read that fails") << "mem"
                                           << "ReadFile" << uint(EIO);
    }

    void failureBoxes() {
        QFETCH(QString, kind);
        QFETCH(QString, step);
        QFETCH(uint, error);
        QString path;
        int writer = -1;
        if (kind == QLatin1String("locked")) {
            path = makeFile(QStringLiteral("locked"), QByteArray("held"));
            // Another open of the file holding a write lock, as an editor saving it would.
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(writer >= 0);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            QCOMPARE(fcntl(writer, F_OFD_SETLK, &lock), 0);
        } else if (kind == QLatin1String("fifo")) {
            path = FDir.filePath(QStringLiteral("pipe"));
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            path = QStringLiteral("/proc/self/mem");
        }
        barProgress()->setValue(42);
        compute(path);
        if (writer >= 0) {
            ::close(writer);
        }
        QCOMPARE(FBoxes.size(), 1);
        const SeenBox& box = FBoxes.constFirst();
        QCOMPARE(box.title, step);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QString::fromStdString(platform::errorText(error)));
        QCOMPARE(box.readable.value(0), step);
        QVERIFY(box.readable.contains(box.text));
        QVERIFY(box.busy);
        QVERIFY(!box.controlsEnabled);
        QCOMPARE(barStatus()->panelText(1), QStringLiteral("..."));
        QCOMPARE(barProgress()->value(), 0);
        QVERIFY(closeWouldGoThrough());
        QVERIFY(btnComputeHash()->isEnabled());
        QVERIFY(rgHashes()->isEnabled());

        // The window takes the next command as if nothing had happened.
        compute(makeFile(QStringLiteral("after"), QByteArray("abc")));
        QCOMPARE(FBoxes.size(), 2);
        QCOMPARE(FBoxes.at(1).text, QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    }

    void focusComesBack_data() {
        QTest::addColumn<bool>("onCompute");
        QTest::addColumn<QString>("kind");
        QTest::newRow("on the selected item, a digest") << false << "digest";
        QTest::newRow("on Compute, a digest") << true << "digest";
        QTest::newRow("on the selected item, a failure") << false << "fifo";
        QTest::newRow("on the selected item, cancelled") << false << "cancel";
    }

    // The control that had the focus when the command began has it again afterwards, so the
    // keys go on working where the user left them.
    void focusComesBack() {
        QFETCH(bool, onCompute);
        QFETCH(QString, kind);
        QWidget* focus =
            onCompute ? static_cast<QWidget*>(btnComputeHash()) : rgHashes()->button(2);
        focus->setFocus(Qt::TabFocusReason);
        QString path;
        if (kind == QLatin1String("fifo")) {
            path = FDir.filePath(QStringLiteral("focus pipe"));
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("cancel")) {
            path = makeFile(QStringLiteral("focus long"), QByteArray(16 * 32768, 'f'));
            duringComputation([] { QVERIFY(!frmMain->close()); });
            FAnswer = [](const SeenBox& box) {
                return box.title == QLatin1String("Question") ? QMessageBox::Yes
                                                              : QMessageBox::NoButton;
            };
        } else {
            path = makeFile(QStringLiteral("focus"), QByteArray("abc"));
        }
        compute(path);
        QCOMPARE(FBoxes.size(), kind == QLatin1String("cancel") ? 2 : 1);
        frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        QCOMPARE(QApplication::focusWidget(), focus);
        if (!onCompute) {
            // An arrow key selects as it moves, from the item the user left.
            QTest::keyClick(frmMain->windowHandle(), Qt::Key_Left);
            QCOMPARE(rgHashes()->itemIndex(), 1);
        }
    }

    // A time shown by one computation is gone while the next one runs, for the eye and for
    // a screen reader alike.
    void statusDuringLaterComputation() {
        compute(makeFile(QStringLiteral("first"), QByteArray("abc")));
        QCOMPARE(FBoxes.size(), 1);
        QVERIFY(barStatus()->panelText(1).endsWith(QLatin1String(" ms")));
        QString shown;
        QString read;
        duringComputation([&] {
            shown = barStatus()->panelText(1);
            read = QAccessible::queryAccessibleInterface(barStatus())
                       ->child(1)
                       ->text(QAccessible::Name);
        });
        compute(makeFile(QStringLiteral("second"), QByteArray(4 * 32768, 's')));
        QCOMPARE(FBoxes.size(), 2);
        QCOMPARE(shown, QStringLiteral("..."));
        QCOMPARE(read, QStringLiteral("..."));
    }

    // The time shown is the computation's own: a pause inside it shows, and a computation
    // with no pause shows less than the whole command took.
    void elapsedTimeIsMeasured() {
        const auto shownTime = [] {
            const QString text = barStatus()->panelText(1);
            bool ok = false;
            const qint64 ms = text.chopped(3).toLongLong(&ok);
            return ok && text.endsWith(QLatin1String(" ms")) ? ms : qint64(-1);
        };
        const QString path = makeFile(QStringLiteral("timed"), QByteArray(2 * 32768, 't'));
        QElapsedTimer command;
        command.start();
        compute(path);
        const qint64 quickBound = command.elapsed();
        const qint64 quick = shownTime();
        QVERIFY2(quick >= 0 && quick <= quickBound + 1, qPrintable(QString::number(quick)));

        // Longer than the whole first command, so no one figure can pass for both.
        const qint64 pause = quickBound + 200;
        duringComputation([pause] { QThread::msleep(static_cast<unsigned long>(pause)); });
        command.start();
        compute(path);
        const qint64 slowBound = command.elapsed();
        const qint64 slow = shownTime();
        QVERIFY2(slow >= pause && slow <= slowBound + 1,
                 qPrintable(QStringLiteral("%1 ms shown, paused %2, command %3")
                                .arg(slow)
                                .arg(pause)
                                .arg(slowBound)));
        QCOMPARE(FBoxes.size(), 2);
    }

    // The outcomes that no file produces: codes the engine does not return today.
    void resultMessages_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<uint>("style");
        const QString unknown =
            QStringLiteral("Unknown error has occurred.\r\nExtended information: ");
        QTest::newRow("0: the digest") << 0 << "9001"
                                       << "" << uint(platform::ui::MB_OK);
        QTest::newRow("cancelled") << int(ERROR_CANCELLED) << "Cancelled by the user."
                                   << "" << uint(platform::ui::MB_ICONINFORMATION);
        QTest::newRow("5") << 5 << unknown + "0x00000005"
                           << "Error" << uint(platform::ui::MB_ICONERROR);
        QTest::newRow("-1") << -1 << unknown + "0xFFFFFFFF"
                            << "Error" << uint(platform::ui::MB_ICONERROR);
        QTest::newRow("0x7ABCDEF0") << 0x7ABCDEF0 << unknown + "0x7ABCDEF0"
                                    << "Error" << uint(platform::ui::MB_ICONERROR);
    }

    void resultMessages() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(uint, style);
        const TResultMessage message = ResultMessage(code, "9001");
        QCOMPARE(message.Text, text);
        QCOMPARE(message.Caption, caption);
        QCOMPARE(message.Style, style);
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle(QStringLiteral("Orvalis"));
    TfrmMainComputeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_compute.moc"
