// The window's own progress callback as a digest-bench mode: a real main window on the
// offscreen platform, so the cost of the bar and of dispatching events after every block shows.
#include "CallbackModes.h"
#include "platform/ui/Application.h"
#include "uMain.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdlib>
#include <memory>

namespace {

// Lives until the tool exits: the callback reaches the window on every block.
std::unique_ptr<platform::ui::Application> gApplication;

THashProgressFunc prepareWindow(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    static int arguments = argc;
    gApplication = std::make_unique<platform::ui::Application>(arguments, argv);
    gApplication->setTitle(QStringLiteral("Orvalis"));
    gApplication->createForm(frmMain);
    frmMain->show();
    // A user's computation starts long after the window was first painted (fonts loaded,
    // backing store made); so does the measured one.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 300) {
        gApplication->processMessages();
    }
    // Qt builds some of its caches lazily, on the first show; the window must go before they
    // do, so its teardown is registered after them.
    std::atexit([] { gApplication.reset(); });
    return HashProgressProc;
}

const BenchCallbackModeRegistration kWindow{
    {"window", "the main window's progress callback, on the offscreen platform", prepareWindow}};

} // namespace
