// The window's memory over many computations: the real dialog answered with a typed path, the
// real engine, the real box; what the process keeps resident must stop growing.
#include "MainWindowControls.h"
#include "platform/ui/Application.h"
#include "support/ModalDriver.h"
#include "uMain.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>

using platform::ui::Application;

namespace {

// What the process keeps resident, from the kernel's own count, in KiB, once the allocator has
// handed back the pages it holds free: those come and go with the order of the allocations.
long residentKiB() {
    malloc_trim(0);
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kib;
}

} // namespace

class WindowMemoryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

    // `count` times: Enter on the window, `path` typed into the dialog (cancelled when empty),
    // the box answered; fails unless every one came up and the last box shows the digest.
    // Each dialog and box is drawn before it is answered, as it is for a person: what the
    // toolkit keeps is mostly what drawing made.
    void run(int count, const QString& path) {
        testsupport::ModalDriver modals;
        modals.onFileDialog([&path](QFileDialog* dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            dialog->grab();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                testsupport::ModalDriver::typeInto(dialog, path);
            }
        });
        modals.onBox([](QMessageBox* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            box->grab();
            box->defaultButton()->click();
        });
        for (int i = 0; i < count && !QTest::currentTestFailed(); ++i) {
            QTest::keyClick(frmMain, Qt::Key_Return);
        }
        QCOMPARE(modals.fileDialogs(), count);
        QCOMPARE(modals.boxes().size(), path.isEmpty() ? 0 : count);
        if (!path.isEmpty()) {
            QCOMPARE(modals.boxes().constLast().text,
                     QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        }
    }

private slots:
    void init() {
        Application::instance()->createForm(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        rgHashes()->button(2)->click(); // MD5
        btnComputeHash()->setFocus();
    }

    void cleanup() {
        delete frmMain;
        frmMain = nullptr;
    }

    void residentMemoryStaysFlat_data() {
        QTest::addColumn<bool>("compute");
        QTest::newRow("computations") << true;
        QTest::newRow("the dialog cancelled") << false;
    }

    // After ten rounds, whatever the toolkit fills once (fonts, icons, the folder's listing) is
    // in; two hundred more then add less than a mebibyte, where each used to keep some 18 to
    // 20 KiB of pixmaps drawn for icons that were gone.
    void residentMemoryStaysFlat() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's quarantine keeps freed memory resident");
#endif
        QFETCH(bool, compute);
        QString path;
        if (compute) {
            QVERIFY(FDir.isValid());
            path = FDir.filePath(QStringLiteral("abc"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
        }
        run(10, path);
        const long after10 = residentKiB();
        run(200, path);
        const long after210 = residentKiB();
        qInfo("resident: %ld KiB after 10, %ld KiB after 210", after10, after210);
        QVERIFY(after10 > 0);
        QVERIFY2(after210 - after10 < 1024, qPrintable(QString::number(after210 - after10)));
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle(QStringLiteral("Orvalis"));
    WindowMemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memory.moc"
