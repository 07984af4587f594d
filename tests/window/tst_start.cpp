// What the window's start loads: the crypto library waits until the window is on the screen,
// and is there before the first computation could begin. In a process of its own, since a
// library once loaded stays.
#include "platform/ui/Application.h"
#include "uMain.h"

#include <QTest>

#include <openssl/opensslv.h>

#include <dlfcn.h>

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
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QTRY_VERIFY(paint.seen);
        QVERIFY2(!paint.loadedThen, "loaded before the first frame");
        QTRY_VERIFY2(libcryptoLoaded(), "not loaded after the first frame");
        delete frmMain;
        frmMain = nullptr;
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle("Orvalis");
    StartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start.moc"
