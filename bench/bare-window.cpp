// The least a Qt Widgets program shows: one window with one label, built with the program's own
// flags, as the reference its start is measured against (bench/start-time.sh).
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Orvalis"));
    label.setWindowTitle(QStringLiteral("Bare"));
    label.resize(321, 130);
    label.show();
    return application.exec();
}
