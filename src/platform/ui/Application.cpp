// The application object over QApplication.
#include "platform/ui/Application.h"

#include "platform/system/Limits.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SteadyIconsStyle.h"

#include <QSessionManager>
#include <QStyleFactory>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace platform::ui {
namespace {

// QApplication keeps references to its argument count and vector for its whole life.
int gArgumentCount = 0;
char* gArguments[2] = {nullptr, nullptr};
std::string gProgramName;

QtMessageHandler gNextHandler = nullptr;

// How many threads Qt may paint on: a number of the program's own, so that the limits can count
// them whatever the cores.
constexpr int kPaintingThreads = 8;

// Qt paints large images in parts on its global thread pool and waits for every part. In Qt
// 6.4.2 a pool whose new thread cannot start keeps the part for that thread, which never runs
// it, and the window waits for good. No public call tells that one of Qt's own threads did not
// start: QThread::start says so only in this warning, whose text is Qt 6.4.2's. So any thread
// Qt cannot start ends the program with a word on why, rather than leave a window that no
// longer answers. tests/window/tst_application.cpp checks that Qt still waits and that its
// warning still reads so.
constexpr QLatin1StringView kThreadCreationWarning("QThread::start: Thread creation error");

void endWhenAThreadCannotStart(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (message.startsWith(kThreadCreationWarning)) {
        std::fprintf(stderr, "%s: cannot go on: the toolkit could not start a thread %s\n",
                     gProgramName.empty() ? "orvalis" : gProgramName.c_str(),
                     qUtf8Printable(message.mid(message.indexOf(QLatin1Char('(')))));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (gNextHandler != nullptr) {
        gNextHandler(type, context, message);
    }
}

int& programNameOnly(const char* programName) {
    gProgramName = programName != nullptr ? programName : "";
    gArguments[0] = gProgramName.data();
    gArgumentCount = 1;
    return gArgumentCount;
}

} // namespace

void Application::choosePlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland =
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    // Qt tries the platforms in the order given and takes the first that starts: X11 where
    // DISPLAY names a server that lets us in, without a connection of our own to find out.
    if (x11) {
        qputenv("QT_QPA_PLATFORM", wayland ? "xcb;wayland" : "xcb");
    } else if (wayland) {
        // Without the Wayland plugin Qt goes on to X11, and says why it cannot start there.
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    }
}

std::string Application::prepareProcess() {
    platform::ProcessNeeds needs;
    // The most seen open at once, with a screen reader on the session bus, was 24; twice that.
    needs.descriptors = 48;
    // Qt's painting pool (the global one in Qt 6.4.2, one thread per core unless told
    // otherwise; tests/window/tst_application.cpp checks that painting keeps to it), the window
    // system's event queue, the D-Bus connection, the file dialog's file-system thread and the
    // file's reader, and two more for what a desktop session adds.
    QThreadPool* painting = QThreadPool::globalInstance();
    painting->setMaxThreadCount(std::min(painting->maxThreadCount(), kPaintingThreads));
    needs.threads = static_cast<std::size_t>(std::max(painting->maxThreadCount(), 1)) + 6;
    // The heap and the mappings that the window, the dialog and a computation add: about 12 MiB
    // at the least that lets them run, and the rest for a margin.
    needs.memory = std::size_t{32} << 20;
    return platform::prepareLimits(needs);
}

Application::Application(const char* programName)
    : QApplication(programNameOnly(programName), gArguments) {
    init();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    init();
}

void Application::init() {
    // The style the toolkit chose (or the one asked for with -style), keeping its icons.
    setStyle(new SteadyIconsStyle(QStyleFactory::create(style()->name())));
    gNextHandler = qInstallMessageHandler(endWhenAThreadCannotStart);
    // Only the main form's own close ends the program; a message box or a second window
    // closing must not.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::commitDataRequest, this, &Application::commitData);
}

Application::~Application() {
    // Forms go before the QApplication they need for their teardown.
    for (const QPointer<Form>& form : FForms) {
        delete form.data();
    }
}

Application* Application::instance() {
    return static_cast<Application*>(QCoreApplication::instance());
}

void Application::prepareForm(Form& form) {
    form.loaded();
}

void Application::startForm(Form* form) {
    FForms.append(form);
    if (FMainForm.isNull()) {
        FMainForm = form;
    }
    form->created();
}

void Application::run() {
    if (!FMainForm.isNull()) {
        FMainForm->show();
    }
    exec();
}

void Application::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::processMessagesWhenDue() {
    // A dispatch costs about as much as hashing a tenth of a block with the fastest hashes; a
    // millisecond between two is far below what a user or a repaint can notice. The interval
    // counts from the end of a dispatch, which may have shown a modal box for a long time.
    constexpr std::chrono::milliseconds kInterval{1};
    if (FDispatched && std::chrono::steady_clock::now() - FLastDispatch < kInterval) {
        return;
    }
    processMessages();
    FDispatched = true;
    FLastDispatch = std::chrono::steady_clock::now();
}

void Application::terminate() {
    // exit() rather than quit(): quit() would ask the windows to close once more.
    QCoreApplication::exit(0);
}

bool Application::queryEndSession() {
    return FMainForm.isNull() || FMainForm->closeQuery();
}

void Application::commitData(QSessionManager& manager) {
    if (!queryEndSession()) {
        manager.cancel();
    }
}

QString Application::exceptionText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void Application::handleException(std::exception_ptr error) {
    if (FPending == nullptr) {
        FPending = error;
    }
    if (FDispatchDepth == 0) {
        showPending();
    }
}

void Application::showPending() {
    const std::exception_ptr error = std::exchange(FPending, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        showException(caught);
    } catch (...) {
        showExceptionText(QString());
    }
}

void Application::showException(const std::exception& error) {
    showExceptionText(QString::fromUtf8(error.what()));
}

void Application::showExceptionText(const QString& message) {
    QWidget* owner = FMainForm.data();
    if (owner == nullptr) {
        owner = activeWindow();
    }
    messageBox(owner, exceptionText(message), FTitle, MB_ICONERROR);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Every event is dispatched below this point, so this is where an exception that escaped
    // while handling it is shown, once; then the loop goes on with the next event. The forms
    // stop their handlers' exceptions at the call (handleException); the catch here is for
    // what is thrown straight from an event function.
    bool result = false;
    ++FDispatchDepth;
    try {
        result = QApplication::notify(receiver, event);
    } catch (...) {
        if (FPending == nullptr) {
            FPending = std::current_exception();
        }
    }
    --FDispatchDepth;
    if (FPending != nullptr) {
        showPending();
    }
    return result;
}

} // namespace platform::ui
