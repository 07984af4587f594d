// What the window's start does: the crypto library, linked, does no work of its own at the start
// or in an idle window (its digests take about 2 MB, made at the first hash); the first frame
// needs no image format plugin. In a process of its own, since what a library has set up stays.
#include "platform/crypt/crypt.h"
#include "platform/ui/Application.h"
#include "platform/ui/RadioGroup.h"
#include "uMain.h"

#include <QGroupBox>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using platform::ui::Application;

namespace {

// What libcrypto has allocated: its start, its configuration and each digest it fetches
// allocate, so none means it has done nothing yet.
std::atomic<long> gCryptoAllocations{0};

void* cryptoMalloc(std::size_t size, const char*, int) {
    ++gCryptoAllocations;
    return std::malloc(size);
}
void* cryptoRealloc(void* block, std::size_t size, const char*, int) {
    ++gCryptoAllocations;
    return std::realloc(block, size);
}
void cryptoFree(void* block, const char*, int) {
    std::free(block);
}

bool cryptoAtWork() {
    return gCryptoAllocations.load() > 0;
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

// Records whether the crypto library had done any work when the window was first painted.
class FirstPaint : public QObject {
public:
    bool seen = false;
    bool workedThen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            workedThen = cryptoAtWork();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class StartTest : public QObject {
    Q_OBJECT

private slots:
    void cryptoWorksOnlyForAHash() {
        QVERIFY2(!cryptoAtWork(), "at work with the program");
        Application::instance()->createForm(frmMain);
        QVERIFY2(!cryptoAtWork(), "at work with the window");
        FirstPaint paint;
        frmMain->installEventFilter(&paint);
        FirstPaint groupPaint;
        frmMain->findChild<QWidget*>("rgHashes")->installEventFilter(&groupPaint);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QTRY_VERIFY(paint.seen);
        QVERIFY2(!paint.workedThen, "at work before the first frame");
        // The group is the control whose frame a style may draw from an image.
        QTRY_VERIFY(groupPaint.seen);
        QCOMPARE(imagePluginsLoaded(), QStringList());
        QCoreApplication::processEvents();
        QVERIFY2(!cryptoAtWork(), "at work in the idle window");
        delete frmMain;
        frmMain = nullptr;

        // What the window left alone, a SHA-256 hash object sets to work: the count sees it.
        platform::CryptProvider* provider = platform::acquireContext({}, platform::PROV_RSA_AES);
        QVERIFY(provider != nullptr);
        platform::CryptHash* hash = platform::createHash(provider, platform::CALG_SHA_256);
        QVERIFY(hash != nullptr);
        platform::destroyHash(hash);
        platform::releaseContext(provider);
        QVERIFY2(cryptoAtWork(), "a SHA-256 hash made without libcrypto's allocations");
    }

    // The group draws its frame without Fusion's image, and it is the frame Fusion draws from
    // its image round a group box of the same size, on a light palette and a dark one.
    void groupFrameIsFusionsOwn() {
        // The application's style is the program's proxy over the style of the desktop's kind.
        const QStyle* style = QApplication::style();
        while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
            style = proxy->baseStyle();
        }
        if (style->name().compare("fusion", Qt::CaseInsensitive) != 0) {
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
    // Only possible while libcrypto has allocated nothing: its load alone must not.
    if (CRYPTO_set_mem_functions(cryptoMalloc, cryptoRealloc, cryptoFree) != 1) {
        std::fprintf(stderr, "FAIL: libcrypto allocated before main\n");
        return 1;
    }
    Application application(argc, argv);
    application.setTitle("Orvalis");
    StartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start.moc"
