// digest-bench's callback modes, one row each: no callback, a callback that only counts its
// calls (the cost of calling back after every block), and the window's progress callback on a
// real main window, so the cost of the bar and of dispatching events after every block shows.
#include "CallbackModes.h"
#include "platform/ui/Application.h"
#include "uMain.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::uint64_t gCalls = 0;

bool countCall(const std::filesystem::path&, std::int64_t, std::int64_t) {
    ++gCalls;
    return true;
}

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

constexpr std::array<BenchCallbackMode, 3> kModes{{
    {"none", "no callback: the engine alone",
     [](int, char**) -> THashProgressFunc { return nullptr; }},
    {"count", "a callback that counts its calls and always goes on",
     [](int, char**) -> THashProgressFunc { return countCall; }},
    {"window", "the main window's progress callback, on the offscreen platform", prepareWindow},
}};

} // namespace

std::span<const BenchCallbackMode> benchCallbackModes() {
    return kModes;
}
