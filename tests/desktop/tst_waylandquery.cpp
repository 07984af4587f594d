// The question the program asks a Wayland compositor before its first window: a real compositor's
// answer, read and let go of cleanly (this test runs under LeakSanitizer with no suppressions);
// the answer of a compositor that offers the decoration manager, or only globals named like it;
// and where no answer can come, it must give up in time and leave the toolkit's connection
// alone. What the window makes of the answer is checked end to end (Weston in e2e.wayland;
// mutter, KWin, sway in the desktop tests).
#include "platform/desktop/Wayland.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <wayland-server-core.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using platform::desktop::wayland::compositorDrawsFrames;
using namespace std::chrono_literals;

namespace {

// A socket at PATH that listens for clients; -1 when it cannot be made.
int listeningSocket(const QByteArray& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// A Wayland socket in a runtime folder of its own that lets clients connect and never answers.
class SilentCompositor {
public:
    SilentCompositor()
        : FSocket(listeningSocket(QFile::encodeName(FFolder.filePath(QStringLiteral("silent"))))) {}
    ~SilentCompositor() {
        if (FSocket >= 0) {
            close(FSocket);
        }
    }
    SilentCompositor(const SilentCompositor&) = delete;
    SilentCompositor& operator=(const SilentCompositor&) = delete;

    bool listening() const { return FSocket >= 0 && FFolder.isValid(); }
    QString folder() const { return FFolder.path(); }

private:
    QTemporaryDir FFolder;
    const int FSocket;
};

// A compositor of libwayland-server's on a thread of its own, in a runtime folder of its own,
// whose registry offers globals of the given interface names and nothing else: the registry is
// all the question reads, and no compositor installed here offers the decoration manager.
class RegistryCompositor {
public:
    explicit RegistryCompositor(const QList<QByteArray>& names) : FNames(names) {
        FDisplay = wl_display_create();
        if (FDisplay == nullptr || !FFolder.isValid()) {
            return;
        }
        const QByteArray socket = QFile::encodeName(FFolder.filePath(QStringLiteral("registry")));
        FListening = wl_display_add_socket_fd(FDisplay, listeningSocket(socket)) == 0;
        for (const QByteArray& name : FNames) {
            FInterfaces.push_back(wl_interface{name.constData(), 1, 0, nullptr, 0, nullptr});
        }
        for (const wl_interface& interface : FInterfaces) {
            wl_global_create(FDisplay, &interface, 1, nullptr, &bound);
        }
        FThread = std::thread([display = FDisplay] { wl_display_run(display); });
    }
    ~RegistryCompositor() {
        if (FThread.joinable()) {
            wl_display_terminate(FDisplay);
            FThread.join();
        }
        if (FDisplay != nullptr) {
            wl_display_destroy_clients(FDisplay);
            wl_display_destroy(FDisplay);
        }
    }
    RegistryCompositor(const RegistryCompositor&) = delete;
    RegistryCompositor& operator=(const RegistryCompositor&) = delete;

    bool listening() const { return FListening && FThread.joinable(); }
    QString folder() const { return FFolder.path(); }

private:
    // The query only reads the registry; a client that binds gets a resource with no requests.
    static void bound(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
        Q_UNUSED(client);
        Q_UNUSED(version);
        Q_UNUSED(id);
    }

    QTemporaryDir FFolder;
    const QList<QByteArray> FNames;
    std::vector<wl_interface> FInterfaces;
    wl_display* FDisplay = nullptr;
    bool FListening = false;
    std::thread FThread;
};

// Sets the session's variables for the scope, and puts back what was there.
class Session {
public:
    Session(const QByteArray& runtimeFolder, const QByteArray& display, const QByteArray& socket)
        : FRuntime(qgetenv("XDG_RUNTIME_DIR")), FDisplay(qgetenv("WAYLAND_DISPLAY")),
          FSocket(qgetenv("WAYLAND_SOCKET")) {
        set("XDG_RUNTIME_DIR", runtimeFolder);
        set("WAYLAND_DISPLAY", display);
        set("WAYLAND_SOCKET", socket);
    }
    ~Session() {
        set("XDG_RUNTIME_DIR", FRuntime);
        set("WAYLAND_DISPLAY", FDisplay);
        set("WAYLAND_SOCKET", FSocket);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    static void set(const char* name, const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }

    const QByteArray FRuntime, FDisplay, FSocket;
};

} // namespace

class WaylandQueryTest : public QObject {
    Q_OBJECT

private slots:
    void westonDrawsNoFrames();
    void theDecorationManagerAloneSaysFramesAreDrawn_data();
    void theDecorationManagerAloneSaysFramesAreDrawn();
    void noAnswerInTimeIsNoAnswer_data();
    void noAnswerInTimeIsNoAnswer();
    void toolkitsOwnSocketIsLeftAlone();
};

// Weston offers no server-side decorations: the answer is a definite no, not "no answer".
void WaylandQueryTest::westonDrawsNoFrames() {
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty()) {
        QSKIP("weston is not installed");
    }
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess compositor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    compositor.setProcessEnvironment(environment);
    compositor.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--socket=query"), QStringLiteral("--idle-time=0")});
    QVERIFY(compositor.waitForStarted());
    const QString socket = runtime.filePath(QStringLiteral("query"));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(socket).exists() || compositor.state() == QProcess::NotRunning, 10000);
    QVERIFY2(compositor.state() == QProcess::Running,
             compositor.readAllStandardError().constData());
    {
        const Session session(QFile::encodeName(runtime.path()), "query", QByteArray());
        QCOMPARE(compositorDrawsFrames(2000ms), std::optional<bool>(false));
    }
    compositor.terminate();
    QVERIFY(compositor.waitForFinished(5000));
}

void WaylandQueryTest::theDecorationManagerAloneSaysFramesAreDrawn_data() {
    QTest::addColumn<QList<QByteArray>>("globals");
    QTest::addColumn<bool>("drawsFrames");
    // The globals a compositor that draws frames offers around it (sway's, in part).
    const QList<QByteArray> others = {"wl_compositor", "xdg_wm_base", "wl_seat", "wl_output"};
    QTest::newRow("the decoration manager among others")
        << (others + QList<QByteArray>{"zxdg_decoration_manager_v1"}) << true;
    QTest::newRow("the decoration manager first")
        << QList<QByteArray>{"zxdg_decoration_manager_v1"} << true;
    QTest::newRow("no decoration manager") << others << false;
    QTest::newRow("names that only begin or end like it")
        << QList<QByteArray>{"zxdg_decoration_manager", "zxdg_decoration_manager_v10",
                             "zxdg_toplevel_decoration_v1", "xdg_decoration_manager_v1"}
        << false;
}

void WaylandQueryTest::theDecorationManagerAloneSaysFramesAreDrawn() {
    QFETCH(QList<QByteArray>, globals);
    QFETCH(bool, drawsFrames);
    const RegistryCompositor compositor(globals);
    QVERIFY(compositor.listening());
    const Session session(QFile::encodeName(compositor.folder()), "registry", QByteArray());
    QCOMPARE(compositorDrawsFrames(5000ms), std::optional<bool>(drawsFrames));
}

void WaylandQueryTest::noAnswerInTimeIsNoAnswer_data() {
    QTest::addColumn<bool>("silentSocket");
    QTest::newRow("no compositor on the socket's path") << false;
    QTest::newRow("a compositor that never answers") << true;
}

void WaylandQueryTest::noAnswerInTimeIsNoAnswer() {
    QFETCH(bool, silentSocket);
    SilentCompositor silent;
    QVERIFY(silent.listening());
    const Session session(QFile::encodeName(silent.folder()), silentSocket ? "silent" : "absent",
                          QByteArray());

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(compositorDrawsFrames(300ms), std::optional<bool>());
    const qint64 elapsed = timer.elapsed();
    // A compositor that does not answer is waited for as long as was said, and no longer.
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    if (silentSocket) {
        QVERIFY2(elapsed >= 290, qPrintable(QString::number(elapsed)));
    }
}

// A socket handed over in WAYLAND_SOCKET serves one connection; taking it would leave Qt none.
void WaylandQueryTest::toolkitsOwnSocketIsLeftAlone() {
    int pair[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    {
        const Session session(QByteArray(), QByteArray(), QByteArray::number(pair[0]));
        QCOMPARE(compositorDrawsFrames(300ms), std::optional<bool>());
        QCOMPARE(qgetenv("WAYLAND_SOCKET"), QByteArray::number(pair[0]));
    }
    // Still open, and nothing was written to it.
    QVERIFY(fcntl(pair[0], F_GETFD) != -1);
    char byte = 0;
    QCOMPARE(recv(pair[1], &byte, 1, MSG_DONTWAIT), ssize_t{-1});
    QCOMPARE(errno, EAGAIN);
    close(pair[0]);
    close(pair[1]);
}

QTEST_GUILESS_MAIN(WaylandQueryTest)
#include "tst_waylandquery.moc"
