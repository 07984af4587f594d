// The program's entry: the application object, the main window, the message loop.
#include "platform/ui/Application.h"
#include "uMain.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

int main(int argc, char* argv[]) {
    platform::ui::Application::choosePlatform();
    // Started with no name at all (an empty argv[0]), the program still goes by its own.
    const bool named = argc > 0 && argv[0] != nullptr && *argv[0] != '\0';
    platform::ui::Application application(named ? argv[0] : "orvalis");
    // Read by the built-in PNG reader, told the format: QIcon of a file name, or a reader left
    // to detect it, loads every image format plugin there is to ask it first.
    QImageReader icon(QStringLiteral(":/orvalis/orvalis.png"), "png");
    icon.setAutoDetectImageFormat(false);
    application.setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    // Lets the desktop match the window to its menu entry and icon.
    application.setDesktopFileName(QStringLiteral("orvalis"));
    application.setTitle(QStringLiteral("Orvalis"));
    application.createForm(frmMain);
    application.run();
    return 0;
}
