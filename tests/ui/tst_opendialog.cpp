// The open-file dialog among files whose content cannot be read without blocking: typing /proc/
// (where, as root, /proc/kmsg blocks a reader until the kernel logs something), /dev/, or
// opening a folder holding a FIFO must leave the window answering.
#include "platform/ui/OpenFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A timer on the window's thread beats every 20 ms; the longest pause between beats is how
// long the window did not answer. A thread of its own ends the run when the window has not
// answered for 5 s, since a blocked read would otherwise never return.
class Heartbeat {
public:
    Heartbeat() {
        FLast = Clock::now().time_since_epoch().count();
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const auto now = Clock::now().time_since_epoch().count();
            const auto gap = now - FLast.exchange(now);
            if (gap > FLongest) {
                FLongest = gap;
            }
        });
        FTimer.start(20);
        FWatch = std::thread([this] {
            while (!FStop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const auto silent =
                    Clock::duration(Clock::now().time_since_epoch().count() - FLast);
                if (silent > std::chrono::seconds(5)) {
                    std::fprintf(stdout, "FAIL!  : the window has not answered for 5 s (%s)\n",
                                 FPhase.load());
                    std::fflush(stdout);
                    std::_Exit(1);
                }
            }
        });
    }
    ~Heartbeat() {
        FStop = true;
        FWatch.join();
    }

    void phase(const char* name) {
        FPhase = name;
        FLongest = 0;
        FLast = Clock::now().time_since_epoch().count();
    }
    qint64 longestPauseMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(FLongest))
            .count();
    }

private:
    QTimer FTimer;
    std::atomic<Clock::rep> FLast;
    Clock::rep FLongest = 0;
    std::atomic<const char*> FPhase{"start"};
    std::atomic<bool> FStop{false};
    std::thread FWatch;
};

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void staysAnswering_data();
    void staysAnswering();

private:
    QWidget FOwner;
};

void OpenDialogTest::staysAnswering_data() {
    QTest::addColumn<QString>("typed"); // typed into the file-name box; %1 is the folder
    // A file the dialog must come to list with its type: FIFOs and devices are not listed (the
    // dialog shows no system files), their neighbours are.
    QTest::addColumn<QString>("listed");
    QTest::newRow("/proc/") << QStringLiteral("/proc/") << QStringLiteral("/proc/cpuinfo");
    QTest::newRow("/dev/") << QStringLiteral("/dev/") << QStringLiteral("/dev/shm");
    QTest::newRow("folder with a FIFO, opened")
        << QStringLiteral("%1\n") << QStringLiteral("%1/plain.bin");
    QTest::newRow("folder with a FIFO, typed")
        << QStringLiteral("%1/") << QStringLiteral("%1/plain.bin");
}

void OpenDialogTest::staysAnswering() {
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    if (typed.startsWith(QLatin1String("/proc")) && geteuid() != 0) {
        qInfo("not root: /proc/kmsg cannot be opened, so it cannot block either");
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0600) ==
            0);
    QVERIFY(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.txt"))).constData(),
                   0600) == 0);
    QFile plain(folder.filePath(QStringLiteral("plain.bin")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    typed = typed.arg(folder.path());
    listed = listed.arg(folder.path());

    Heartbeat heartbeat;
    qint64 longest = -1;
    bool listedSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        heartbeat.phase(QTest::currentDataTag());
        for (const QString& part : typed.split(QLatin1Char('\n'))) {
            QTest::keyClicks(edit, part, Qt::NoModifier, 20);
            if (typed.contains(QLatin1Char('\n'))) {
                QTest::keyClick(edit, Qt::Key_Return);
            }
        }
        // The model fills in types and icons in the meantime, and the completer pops up.
        const auto* model = dialog->findChild<QFileSystemModel*>();
        const auto isListed = [model, &listed] {
            const QModelIndex index = model->index(listed);
            return index.isValid() && !model->type(index).isEmpty();
        };
        QElapsedTimer waited;
        waited.start();
        while (!(listedSeen = isListed()) && waited.elapsed() < 10000) {
            QTest::qWait(20);
        }
        // With the listing in, what the dialog and the completer show is drawn now, as the
        // next repaint would draw it: the icons of the folder's files are asked for here.
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (shown->isVisible()) {
                shown->grab();
            }
        }
        QCoreApplication::processEvents();
        longest = heartbeat.longestPauseMs();
        dialog->reject();
    });
    QString chosen;
    QVERIFY(!platform::ui::getOpenFileName(&FOwner, chosen));
    qInfo("longest pause of the window: %lld ms", longest);
    QVERIFY2(longest >= 0 && longest < 1000, qPrintable(QString::number(longest)));
    QVERIFY2(listedSeen, qPrintable(listed));
}

QTEST_MAIN(OpenDialogTest)
#include "tst_opendialog.moc"
