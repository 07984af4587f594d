// The message boxes on the screens people have: every digit of a digest on screen whatever the
// width, scale and font, and the cancel question answered by Yes or No only. ctest runs this
// program once per screen (1024, 1280, 1920 pixels wide) and scale factor (1, 1.5, 2).
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace platform::ui;

namespace {

// Runs `answer` on the message box that the call under test waits on; a box that never shows
// up fails the run instead of hanging it.
void whenBox(std::function<void(QMessageBox*)> answer) {
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, started, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(box);
        } else if (started->elapsed() > 10000) {
            poll->stop();
            poll->deleteLater();
            qFatal("no message box appeared");
        }
    });
    poll->start(10);
}

// The label the box shows its text in: Qt's own, or the one holding the text in lines.
QLabel* shownLabel(QMessageBox* box) {
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            return label;
        }
    }
    return nullptr;
}

// SHA-512 of "abc" (FIPS 180-2, appendix C) and its prefixes of the catalogue's digest sizes.
const QString kSha512Abc =
    QStringLiteral("DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                   "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");

} // namespace

class BoxesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDigitIsShown_data();
    void everyDigitIsShown();
    void copyGivesTheDigestWhateverTheLines();
    void questionWaitsForYesOrNo_data();
    void questionWaitsForYesOrNo();
    void windowManagerButtons_data();
    void windowManagerButtons();

private:
    QWidget FOwner;
};

void BoxesTest::initTestCase() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    qInfo("screen %dx%d logical pixels, scale %s", screen->availableGeometry().width(),
          screen->availableGeometry().height(),
          qPrintable(QString::number(screen->devicePixelRatio())));
    FOwner.resize(321, 130);
    FOwner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&FOwner));
}

void BoxesTest::everyDigitIsShown_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("pointSize"); // 0: the desktop's default font
    for (const int pointSize : {0, 16}) {
        const QByteArray font = pointSize == 0 ? "default font" : "16 pt font";
        for (const auto& [name, digits] :
             {std::pair{"MD5", 32}, std::pair{"SHA1", 40}, std::pair{"SHA256", 64},
              std::pair{"SHA384", 96}, std::pair{"SHA512", 128}}) {
            QTest::newRow(font + ", " + name) << digits << pointSize;
        }
    }
}

void BoxesTest::everyDigitIsShown() {
    QFETCH(int, digits);
    QFETCH(int, pointSize);
    const QString digest = kSha512Abc.left(digits);
    const QFont before = QApplication::font();
    if (pointSize != 0) {
        QFont large = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        large.setPointSize(pointSize);
        QApplication::setFont(large);
    }
    bool seen = false;
    whenBox([&](QMessageBox* box) {
        seen = true;
        const auto answer = qScopeGuard([box] { box->button(QMessageBox::Ok)->click(); });
        QCOMPARE(box->text(), digest);
        const QRect screen = box->screen()->availableGeometry();
        // The whole box, frame included, is on the screen.
        const QRect frame = box->frameGeometry();
        QVERIFY2(screen.contains(frame),
                 qPrintable(QStringLiteral("box framed at %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        QLabel* label = shownLabel(box);
        QVERIFY(label != nullptr);
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.join(QString()), digest);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY2(lines[i].size() % 8 == 0, qPrintable(lines[i])); // whole groups only
        }
        // Every line fits the label unbroken, and the label lies inside the box.
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : lines) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        const QRect text = label->contentsRect();
        QVERIFY2(widest <= text.width(), qPrintable(QStringLiteral("%1 digits need %2 px, the "
                                                                   "label has %3 px")
                                                        .arg(lines.constFirst().size())
                                                        .arg(widest)
                                                        .arg(text.width())));
        QVERIFY(int(lines.size()) * metrics.lineSpacing() <= text.height() + metrics.leading());
        QVERIFY(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())));
    });
    messageBox(&FOwner, digest, QString(), MB_OK);
    QApplication::setFont(before);
    QVERIFY(seen);
}

void BoxesTest::copyGivesTheDigestWhateverTheLines() {
    QFont large = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    large.setPointSize(16);
    const QFont before = QApplication::font();
    QApplication::setFont(large); // lines at every screen size
    whenBox([](QMessageBox* box) {
        const auto answer = qScopeGuard([box] { box->button(QMessageBox::Ok)->click(); });
        QLabel* label = shownLabel(box);
        QVERIFY(label != nullptr);
        QVERIFY2(label->text().contains(QLatin1Char('\n')), qPrintable(label->text()));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), kSha512Abc);
        // A selection across the lines copies the digits it covers, without the breaks.
        label->setSelection(4, 80);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 label->text().mid(4, 80).remove(QLatin1Char('\n')));
        label->setFocus();
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), kSha512Abc);
    });
    messageBox(&FOwner, kSha512Abc, QString(), MB_OK);
    QApplication::setFont(before);
}

void BoxesTest::questionWaitsForYesOrNo_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes") << "Yes" << IDYES;
    QTest::newRow("No") << "No" << IDNO;
}

void BoxesTest::questionWaitsForYesOrNo() {
    QFETCH(QString, press);
    QFETCH(int, expected);
    bool stayed = false;
    whenBox([&](QMessageBox* box) {
        // Esc, and the window manager's close (Alt+F4, the close button), answer nothing.
        QTest::keyClick(box, Qt::Key_Escape);
        QTest::keyClick(box->defaultButton(), Qt::Key_Escape);
        box->close();
        QCoreApplication::processEvents();
        stayed = box->isVisible() && QApplication::activeModalWidget() == box;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == press) {
                button->click();
            }
        }
    });
    QCOMPARE(messageBox(&FOwner, QStringLiteral("Do you want to cancel the operation?"),
                        QStringLiteral("Question"), 0x124),
             expected);
    QVERIFY(stayed);
}

void BoxesTest::windowManagerButtons_data() {
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<bool>("closable");
    QTest::newRow("digest") << 0x0u << true;
    QTest::newRow("failure") << 0x10u << true;
    QTest::newRow("cancelled") << 0x40u << true;
    QTest::newRow("question") << 0x124u << false;
}

void BoxesTest::windowManagerButtons() {
    QFETCH(unsigned, style);
    QFETCH(bool, closable);
    Qt::WindowFlags flags;
    whenBox([&](QMessageBox* box) {
        flags = box->windowFlags();
        box->defaultButton()->click();
    });
    messageBox(&FOwner, QStringLiteral("text"), QStringLiteral("caption"), style);
    // Without CustomizeWindowHint Qt leaves the buttons to the window manager, which adds
    // minimise and maximise.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closable);
    QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), closable);
}

QTEST_MAIN(BoxesTest)
#include "tst_boxes.moc"
