// The application object with small forms of the test's own: the create-form order, the
// default display of an escaping exception, the message loop and its end.
#include "platform/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/EventQueue.h"
#include "support/ModalDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using platform::ui::Application;
using platform::ui::Form;
using testsupport::ModalDriver;
using testsupport::SeenModal;

namespace {

// The threads of Qt's thread pools, by the name Qt gives them.
int pooledThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)") {
            ++count;
        }
    }
    return count;
}

// An image large enough that Qt scales it in parts, one for each thread it may paint on.
QImage paintedInParts() {
    QImage image(2000, 2000, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image.scaled(1500, 1500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoul(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// Run in a process of its own (ORVALIS_TEST_NO_THREAD set): paints in parts where no new thread
// can start, every thread of the pool asking for more stack than the address space has left.
// Exits 0 once painted, 3 when the painting still waits after 2 s (it takes under 20 ms on two
// cores), or as the application object ends the program. `toolkitOnly` takes the
// application's message handler away first.
int paintWithNoThreadToStart(bool toolkitOnly) {
    if (toolkitOnly) {
        qInstallMessageHandler(nullptr);
    }
    std::mutex mutex;
    std::condition_variable painted;
    bool done = false;
    // Started while threads still can.
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!painted.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) {
            std::fputs("the painting still waits for its parts\n", stderr);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
    QThreadPool::globalInstance()->setStackSize(1U << 30);
    rlimit space{};
    getrlimit(RLIMIT_AS, &space);
    space.rlim_cur = mappedBytes() + (std::size_t{512} << 20);
    setrlimit(RLIMIT_AS, &space);
    const bool drawn = !paintedInParts().isNull();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    painted.notify_one();
    watch.join();
    return drawn ? 0 : 2;
}

} // namespace

// A form whose handlers throw on request and count how often they ran.
class ProbeForm : public Form {
    Q_OBJECT

public:
    ProbeForm() {
        setObjectName("ProbeForm");
        resize(200, 80);
        setProperty("OnCreate", "FormCreate");
        setProperty("OnCloseQuery", "FormCloseQuery");
        button = new QPushButton("&Go", this);
        button->setGeometry(10, 10, 80, 25);
        button->setProperty("OnClick", "btnGoClick");
    }

    // Set before a form is created.
    static inline ProbeForm** reference = nullptr;
    static inline QString createFailure;

    Q_INVOKABLE void FormCreate(QObject* Sender) {
        createSender = Sender;
        referenceSetAtCreate = reference != nullptr && *reference == this;
        ++creates;
        if (!createFailure.isNull()) {
            throw Exception(createFailure.toStdString());
        }
    }

    Q_INVOKABLE void FormCloseQuery(QObject*, bool& CanClose) {
        ++closeQueries;
        if (refuseClose) {
            CanClose = false;
        }
        if (!closeFailure.isNull()) {
            throw Exception(closeFailure.toStdString());
        }
    }

    Q_INVOKABLE void btnGoClick(QObject* Sender) {
        clickSender = Sender;
        ++clicks;
        if (standardFailure) {
            throw std::runtime_error(clickFailure.toStdString());
        }
        throw Exception(clickFailure.toStdString());
    }

    QPushButton* button;
    QObject* createSender = nullptr;
    QObject* clickSender = nullptr;
    bool referenceSetAtCreate = false;
    int creates = 0;
    int clicks = 0;
    int closeQueries = 0;
    bool refuseClose = false;
    QString clickFailure;
    QString closeFailure;
    bool standardFailure = false;
};

// A layout that names a handler the form does not have.
class MisboundForm : public Form {
    Q_OBJECT

public:
    MisboundForm() { setProperty("OnCloseQuery", "FormCloseQuery"); }
    Q_INVOKABLE void FormCloseQuery(QObject*) {} // the wrong signature
};

class ApplicationTest : public QObject {
    Q_OBJECT

private:
    ProbeForm* form = nullptr;

    void create() {
        ProbeForm::reference = &form;
        Application::instance()->createForm(form);
    }

private slots:
    // First, before anything else paints: the threads Qt paints on are no more than the limits
    // count for it, one a core and 8 at most, however many cores there are.
    void paintingKeepsToTheThreadsCounted() {
        QCOMPARE(pooledThreads(), 0);
        QCOMPARE(Application::prepareProcess(), std::string());
        QVERIFY(!paintedInParts().isNull());
        const int cores = std::max(QThread::idealThreadCount(), 1);
        const int started = pooledThreads();
        QVERIFY2(started <= std::min(cores, 8),
                 qPrintable(QString("%1 threads on %2 cores").arg(started).arg(cores)));
        // Else nothing here would tell a larger pool.
        QVERIFY2(cores == 1 || started > 1, "Qt paints in one part");
    }

    // Qt alone waits for good for a part of the painting given to a thread that did not start;
    // the application object ends the program instead, with a word on why.
    void threadThatCannotStartEndsTheProgram_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("Qt alone") << QByteArray("toolkit") << 3
                                  << "QThread::start: Thread creation error";
        QTest::newRow("the application object")
            << QByteArray("application") << EXIT_FAILURE
            << "orvalis: cannot go on: the toolkit could not start a thread (";
    }

    void threadThatCannotStartEndsTheProgram() {
        QFETCH(QByteArray, mode);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVALIS_TEST_NO_THREAD", QString::fromLatin1(mode));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(30000), "still running after 30 s");
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == exitCode,
                 qPrintable(QString("exit code %1: %2").arg(child.exitCode()).arg(errors)));
        QVERIFY2(errors.contains(said), qPrintable(errors));
    }

    void cleanup() {
        delete form;
        form = nullptr;
        ProbeForm::createFailure = QString();
    }

    void createFormStoresTheFormBeforeItsCreateEvent() {
        create();
        QVERIFY(form != nullptr);
        QCOMPARE(form->creates, 1);
        QVERIFY(form->referenceSetAtCreate);
        QCOMPARE(form->createSender, form);
        QCOMPARE(Application::instance()->mainForm(), form);
        QVERIFY(!form->isVisible());
    }

    void exceptionInCreateIsShownAndStartUpGoesOn() {
        ModalDriver modals;
        ProbeForm::createFailure = "Create failed";
        create();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QString("Create failed."));
        QCOMPARE(modals.seen().at(0).title, QString("Probe title"));
        QVERIFY(form != nullptr);
        QVERIFY(form->referenceSetAtCreate);

        // The program runs on with that form as its main form, and ends when it closes.
        bool shown = false;
        QTimer::singleShot(0, form, [&] {
            shown = form->isVisible();
            form->close();
        });
        Application::instance()->run();
        QVERIFY(shown);
        QCOMPARE(modals.seen().size(), 1);
    }

    void escapingExceptionIsShownOnce_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("empty")            << ""             << false << "";
        QTest::newRow("letter")           << "abc"          << false << "abc.";
        QTest::newRow("full stop")        << "abc."         << false << "abc.";
        QTest::newRow("exclamation")      << "abc!"         << false << "abc!";
        QTest::newRow("hyphen")           << "abc-"         << false << "abc-";
        QTest::newRow("comma")            << "abc,"         << false << "abc,";
        QTest::newRow("space")            << "abc "         << false << "abc ";
        QTest::newRow("line feed")        << "abc\n"        << false << "abc\n";
        QTest::newRow("slash, after .")   << "abc/"         << false << "abc/.";
        QTest::newRow("digit")            << "CryptHashData 2" << false << "CryptHashData 2.";
        QTest::newRow("question mark")    << "abc?"         << false << "abc?.";
        QTest::newRow("non-ASCII")        << "Prüfsumme ä"  << false << "Prüfsumme ä.";
        QTest::newRow("single full stop") << "."            << false << ".";
        QTest::newRow("std::exception")   << "bad thing"    << true  << "bad thing.";
        // clang-format on
    }

    void escapingExceptionIsShownOnce() {
        QFETCH(QString, message);
        QFETCH(bool, standard);
        QFETCH(QString, shown);
        create();
        form->clickFailure = message;
        form->standardFailure = standard;
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));

        ModalDriver modals;
        QTest::mouseClick(form->button, Qt::LeftButton);
        QTRY_COMPARE(modals.seen().size(), 1);
        QCOMPARE(form->clicks, 1);
        QCOMPARE(form->clickSender, form->button);
        const SeenModal box = modals.seen().at(0);
        QCOMPARE(box.text, shown);
        QCOMPARE(box.title, QString("Probe title"));
        QCOMPARE(box.icon, QMessageBox::Critical);

        // The loop goes on: later events are still dispatched and the window keeps its state.
        bool later = false;
        QTimer::singleShot(0, form, [&] { later = true; });
        QTRY_VERIFY(later);
        QVERIFY(form->isVisible());
        QVERIFY(form->button->isEnabled());
        QTest::keyClick(form->windowHandle(), Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(modals.seen().size(), 2);
        QCOMPARE(form->clicks, 2);
        QVERIFY(testsupport::postedEventsHandled());
        QCOMPARE(modals.seen().size(), 2);
    }

    // A close query that raises has not allowed the close: the error is shown once and the
    // window stays.
    void exceptionInCloseQueryKeepsTheWindow() {
        create();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->closeFailure = "CloseQuery failed";
        ModalDriver modals;
        form->windowHandle()->close();
        QTRY_COMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QString("CloseQuery failed."));
        QVERIFY(form->isVisible());
        form->closeFailure = QString();
        QVERIFY(form->close());
        QCOMPARE(modals.seen().size(), 1);
    }

    void refusedCloseKeepsTheLoopRunning() {
        create();
        form->refuseClose = true;
        bool stillRunning = false;
        QTimer::singleShot(0, form, [&] {
            form->close();
            QTimer::singleShot(50, form, [&] {
                stillRunning = form->isVisible();
                form->refuseClose = false;
                form->close();
            });
        });
        bool hung = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            hung = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(5000);
        Application::instance()->run();
        QVERIFY(!hung);
        QVERIFY(stillRunning);
        QCOMPARE(form->closeQueries, 2);
    }

    // A close dispatched inside processMessages() ends the loop once control is back in it,
    // not in the middle of the handler that dispatched it.
    void terminationMetInProcessMessages() {
        create();
        bool handlerFinished = false;
        bool closedInside = false;
        QTimer::singleShot(0, form, [&] {
            QTimer::singleShot(0, form, [&] { form->close(); });
            QTest::qSleep(20);
            Application::instance()->processMessages();
            closedInside = !form->isVisible();
            handlerFinished = true;
        });
        bool hung = false;
        QTimer::singleShot(5000, [&] {
            hung = true;
            QCoreApplication::exit(1);
        });
        Application::instance()->run();
        QVERIFY(!hung);
        QVERIFY(closedInside);
        QVERIFY(handlerFinished);
    }

    void processMessagesDispatchesWhatIsWaiting() {
        int delivered = 0;
        for (int i = 0; i < 3; ++i) {
            QMetaObject::invokeMethod(
                this, [&] { ++delivered; }, Qt::QueuedConnection);
        }
        Application::instance()->processMessages();
        QCOMPARE(delivered, 3);
    }

    // The first call dispatches at once; in a tight loop the later ones do so about once a
    // millisecond, never more often, yet what waits is delivered.
    void processMessagesWhenDueDispatchesAtMostOnceAMillisecond() {
        int delivered = 0;
        bool waiting = false;
        const auto post = [&] {
            waiting = true;
            QMetaObject::invokeMethod(
                this,
                [&] {
                    ++delivered;
                    waiting = false;
                },
                Qt::QueuedConnection);
        };
        post();
        Application::instance()->processMessagesWhenDue();
        QCOMPARE(delivered, 1);

        QElapsedTimer clock;
        clock.start();
        long calls = 0;
        while (clock.elapsed() < 20) {
            if (!waiting) {
                post();
            }
            Application::instance()->processMessagesWhenDue();
            ++calls;
        }
        const qint64 spent = clock.elapsed();
        QVERIFY2(delivered >= 3, qPrintable(QString::number(delivered)));
        QVERIFY2(delivered <= spent + 2,
                 qPrintable(QString("%1 in %2 ms").arg(delivered).arg(spent)));
        QVERIFY(calls > delivered);
    }

    void fontForLineHeight_data() {
        QTest::addColumn<int>("lineHeight");
        for (const int lineHeight : {1, 2, 7, 12, 13, 14, 15, 19, 26, 40, 61}) {
            QTest::addRow("%d px", lineHeight) << lineHeight;
        }
    }

    // The desktop's sans-serif at the smallest pixel size whose line height comes closest, as
    // measuring every size from 1 to 4 x the line height finds it.
    void fontForLineHeight() {
        QFETCH(int, lineHeight);
        int best = 0;
        int bestDistance = -1;
        for (int pixels = 1; pixels <= 4 * lineHeight; ++pixels) {
            QFont candidate = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            candidate.setPixelSize(pixels);
            const int distance = std::abs(QFontMetrics(candidate).height() - lineHeight);
            if (bestDistance < 0 || distance < bestDistance) {
                best = pixels;
                bestDistance = distance;
            }
        }
        const QFont chosen = Form::fontForLineHeight(lineHeight);
        QCOMPARE(chosen.pixelSize(), best);
        QCOMPARE(chosen.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }

    void captionShowsExactly() {
        create();
        form->setCaption("a [*] b");
        form->setWindowModified(true);
        form->show();
        QCOMPARE(form->caption(), QString("a [*] b"));
        QCOMPARE(form->windowHandle()->title(), QString("a [*] b"));
    }

    void layoutNamingAMissingHandlerIsRefused() {
        MisboundForm* misbound = nullptr;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Application::instance()->createForm(misbound));
        QCOMPARE(misbound, nullptr);
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle("Probe title");
    if (const QByteArray mode = qgetenv("ORVALIS_TEST_NO_THREAD"); !mode.isEmpty()) {
        return paintWithNoThreadToStart(mode == "toolkit");
    }
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
