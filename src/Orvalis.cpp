// The program's entry: the application object, the main window, the message loop.
#include "platform/desktop/DisplayCheck.h"
#include "platform/system/StandardStreams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Translations.h"
#include "uMain.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    // Started with no name at all (an empty argv[0]), the program still goes by its own.
    const bool named = argc > 0 && argv[0] != nullptr && *argv[0] != '\0';
    platform::openStandardStreams();
    // Limits too tight for the toolkit make it abort, or hang, at some later click: better a
    // word now, before any window.
    const std::string shortage = platform::ui::Application::prepareProcess();
    if (!shortage.empty()) {
        std::fprintf(stderr, "%s: %s\n", named ? argv[0] : "orvalis", shortage.c_str());
        return EXIT_FAILURE;
    }
    // Without any display the toolkit aborts, with a core and advice to reinstall: one line
    // instead. A platform named by the user (offscreen, vnc ...) is theirs to answer for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const std::string none = platform::desktop::unreachableDisplays();
        if (!none.empty()) {
            std::fprintf(stderr, "%s: %s\n", named ? argv[0] : "orvalis", none.c_str());
            return EXIT_FAILURE;
        }
    }
    platform::ui::Application::choosePlatform();
    platform::ui::Application application(named ? argv[0] : "orvalis");
    // Read by the built-in PNG reader, told the format: QIcon of a file name, or a reader left
    // to detect it, loads every image format plugin there is to ask it first.
    QImageReader icon(QStringLiteral(":/orvalis/orvalis.png"), "png");
    icon.setAutoDetectImageFormat(false);
    application.setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    // Lets the desktop match the window to its menu entry and icon.
    application.setDesktopFileName(QStringLiteral("orvalis"));
    application.setTitle(QStringLiteral("Orvalis"));
    // Before the first form, whose layout takes its texts as it is loaded.
    const platform::ui::Translations translations(QStringLiteral("orvalis"));
    application.createForm(frmMain);
    application.run();
    return 0;
}
