// The program's entry: the application object, the main window, the message loop.
#include "platform/ui/Application.h"
#include "uMain.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    platform::ui::Application::choosePlatform();
    // Started with no name at all (an empty argv[0]), the program still goes by its own.
    const bool named = argc > 0 && argv[0] != nullptr && *argv[0] != '\0';
    platform::ui::Application application(named ? argv[0] : "orvalis");
    application.setWindowIcon(QIcon(QStringLiteral(":/orvalis/orvalis.png")));
    // Lets the desktop match the window to its menu entry and icon.
    application.setDesktopFileName(QStringLiteral("orvalis"));
    application.setTitle(QStringLiteral("Orvalis"));
    application.createForm(frmMain);
    application.run();
    return 0;
}
