// What the window's start loads: the crypto library waits until the window is on the screen,
// and is there before the first computation could begin; the first frame needs no image format
// plugin. In a process of its own, since a library once loaded stays.
#include "platform/ui/Application.h"
#include "platform/ui/RadioGroup.h"
#include "uMain.h"

#include <QGroupBox>
#include <QStyle>
#include <QTest>

#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

using platform::ui::Application;

namespace {

bool libcryptoLoaded() {
    const std::string soname = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// The image format plugins mapped into the process, by file name.
QStringList imagePluginsLoaded() {
    QStringList plugins;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t folder = line.find("/imageformats/");
        if (folder != std::string::npos) {
            const QString plugin = QString::fromStdString(line.substr(folder + 14));
            if (!plugins.contains(plugin)) {
                plugins.append(plugin);
            }
        }
    }
    return plugins;
}

// Records whether the crypto library was loaded when the window was first painted.
class FirstPaint : public QObject {
public:
    bool seen = false;
    bool loadedThen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            loadedThen = libcryptoLoaded();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class StartTest : public QObject {
    Q_OBJECT

private slots:
    void cryptoLoadsOnceTheWindowIsShown() {
        QVERIFY2(!libcryptoLoaded(), "loaded with the program");
        Application::instance()->createForm(frmMain);
        QVERIFY2(!libcryptoLoaded(), "loaded with the window");
        FirstPaint paint;
        frmMain->installEventFilter(&paint);
        FirstPaint groupPaint;
        frmMain->findChild<QWidget*>("rgHashes")->installEventFilter(&groupPaint);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QTRY_VERIFY(paint.seen);
        QVERIFY2(!paint.loadedThen, "loaded before the first frame");
        // The group is the control whose frame a style may draw from an image.
        QTRY_VERIFY(groupPaint.seen);
        QCOMPARE(imagePluginsLoaded(), QStringList());
        QTRY_VERIFY2(libcryptoLoaded(), "not loaded after the first frame");
        delete frmMain;
        frmMain = nullptr;
    }

    // The group draws its frame without Fusion's image, and it is the frame Fusion draws from
    // its image round a group box of the same size, on a light palette and a dark one.
    void groupFrameIsFusionsOwn() {
        if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
            QSKIP("the frame's image is Fusion's");
        }
        QPalette dark;
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::Button}) {
            dark.setColor(role, QColor(32, 32, 32));
        }
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
            dark.setColor(role, QColor(208, 208, 208));
        }
        const QList<QPalette> palettes = {QApplication::palette(), dark};
        QList<QImage> ourFrames;
        for (const QPalette& palette : palettes) {
            platform::ui::RadioGroup group;
            group.setPalette(palette);
            group.resize(225, 97);
            ourFrames.append(group.grab().toImage());
        }
        QCOMPARE(imagePluginsLoaded(), QStringList());
        for (qsizetype index = 0; index < palettes.size(); ++index) {
            const QImage& ours = ourFrames.at(index);
            QGroupBox fusions;
            fusions.setPalette(palettes.at(index));
            fusions.resize(ours.size());
            const QImage theirs = fusions.grab().toImage();
            // Fusion loads its image itself, as the plugins it asked show.
            QVERIFY(!imagePluginsLoaded().isEmpty());
            QCOMPARE(ours.size(), theirs.size());
            int worst = 0;
            QPoint where;
            for (int y = 0; y < ours.height(); ++y) {
                for (int x = 0; x < ours.width(); ++x) {
                    const QRgb a = ours.pixel(x, y);
                    const QRgb b = theirs.pixel(x, y);
                    const int difference =
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                    if (difference > worst) {
                        worst = difference;
                        where = QPoint(x, y);
                    }
                }
            }
            // No more than a shade apart, which no eye tells from the same.
            QVERIFY2(
                worst <= 4,
                qPrintable(
                    QString("%1 levels apart at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
            // Not a blank: the frame is there.
            QVERIFY(ours.pixel(0, 50) != ours.pixel(112, 50) ||
                    ours.pixel(1, 50) != ours.pixel(112, 50));
        }
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle("Orvalis");
    StartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start.moc"
