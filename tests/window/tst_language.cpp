// The window in each of the program's languages, as a user of that language meets it: the
// layout's texts, the boxes' texts and buttons and the file dialog all in that one language,
// every text whole where it stands, the window's size unchanged and the digest the same. In the
// C locale the texts are the program's own English words. ctest runs it at QT_SCALE_FACTOR=2
// as well; with ORVALIS_SHOTS set, each language's window and boxes are saved there as images.
#include "MainWindowControls.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Translations.h"
#include "support/ModalDriver.h"
#include "uMain.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace platform::ui;
using testsupport::ModalDriver;

namespace {

// What a user of each language reads, as the translators wrote it (ours) and as Qt's
// translations word it (the dialog's title).
struct Language {
    const char* name;      // the locale's name, and the catalogue's suffix
    const char* compute;   // the button
    const char* question;  // the cancel question
    const char* openTitle; // the file dialog's title
    const char* notAFile;  // the failure text for a pipe, which our own table words
};

const Language Languages[] = {
    {"C", "&Compute", "Do you want to cancel the operation?", "Open",
     "The chosen item is a pipe, a socket or a character device, not a file that can be read "
     "to its end. Choose a regular file."},
    {"de", "&Berechnen", "Möchten Sie den Vorgang abbrechen?", "Öffnen",
     "Das gewählte Element ist eine Pipe, ein Socket oder ein zeichenorientiertes Gerät, keine "
     "Datei, die bis zu ihrem Ende gelesen werden kann. Wählen Sie eine reguläre Datei."},
    {"es", "&Calcular", "¿Desea cancelar la operación?", "Abrir",
     "El elemento elegido es una tubería, un socket o un dispositivo de caracteres, no un "
     "archivo que pueda leerse hasta el final. Elija un archivo normal."},
    {"fr", "&Calculer", "Voulez-vous annuler l'opération\u00a0?", "Ouvrir",
     "L'élément choisi est un tube, un socket ou un périphérique en mode caractère, et non un "
     "fichier qui peut être lu jusqu'au bout. Choisissez un fichier ordinaire."},
    {"ja", "計算(&C)", "操作をキャンセルしますか?", "開く",
     "選択された項目はパイプ、ソケット、またはキャラクター デバイスであり、最後まで読み取れる"
     "ファイルではありません。通常のファイルを選択してください。"},
    {"ru", "&Вычислить", "Отменить операцию?", "Открыть",
     "Выбранный элемент — канал, сокет или символьное устройство, а не файл, который можно "
     "прочитать до конца. Выберите обычный файл."},
    {"zh_CN", "计算(&C)", "是否要取消该操作？", "打开",
     "所选项目是管道、套接字或字符设备，而不是可以读到末尾的文件。请选择普通文件。"},
};

// Every text of `widget` and its children that does not get the room its font needs: a
// button's text in the place its style draws it, a label's hint (the width it would take
// unbroken, unless it may wrap, then the height for its width).
QStringList cutTexts(QWidget* widget) {
    QStringList cut;
    const auto check = [&cut](QWidget* control, const QString& text, QSize needed, QSize room) {
        if (control->isVisible() && !text.isEmpty() &&
            (needed.width() > room.width() || needed.height() > room.height())) {
            cut << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                       .arg(QString::fromLatin1(control->metaObject()->className()), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
        }
    };
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        // A button's hint adds room of the style's own around its text: what must fit is the
        // text (and its icon) in the place the style draws it.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        QRect contents = button->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_PushButtonContents,
                                                         &option, button);
        if (radio) {
            // Nothing clips a radio item's text to that place: it is cut at the item's edge.
            contents.setRight(button->rect().right());
        }
        // By the text's advance, as Qt's layouts measure it.
        QString shown = button->text();
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        QSize needed(button->fontMetrics().horizontalAdvance(shown),
                     button->fontMetrics().height());
        if (!button->icon().isNull()) {
            needed.rwidth() += button->iconSize().width() + 4;
        }
        check(button, button->text(), needed, contents.size());
    }
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        const QSize needed = label->wordWrap() ? QSize(label->minimumSizeHint().width(),
                                                       label->heightForWidth(label->width()))
                                               : label->sizeHint();
        check(label, label->text(), needed, label->size());
    }
    return cut;
}

void saveShot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("ORVALIS_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        QFile file(FFolder.filePath(QStringLiteral("data.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray data;
        for (int i = 0; i < 100000; ++i) {
            data.append(static_cast<char>(i * 7 + i / 256));
        }
        file.write(data);
        file.close();
        QCOMPARE(
            mkfifo(QFile::encodeName(FFolder.filePath(QStringLiteral("pipe"))).constData(), 0600),
            0);
    }

    void window_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < static_cast<int>(std::size(Languages)); ++row) {
            QTest::newRow(Languages[row].name) << row;
        }
    }

    // The window, a digest, a failure and the question, each read and measured.
    void window() {
        QFETCH(int, row);
        const Language& language = Languages[row];
        const QString name = QString::fromLatin1(language.name);
        const Translations translations(QStringLiteral("orvalis"), QLocale(name));
        if (name == QLatin1String("C")) {
            QVERIFY(translations.language().isEmpty());
        } else {
            QCOMPARE(translations.language(), name);
            QVERIFY2(translations.toolkitTranslated(), "Qt's own translation is not installed");
        }

        Application::instance()->createForm(frmMain);
        const std::unique_ptr<TfrmMain> form(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QCOMPARE(frmMain->size(), QSize(321, 130));
        QCOMPARE(btnComputeHash()->text(), QString::fromUtf8(language.compute));
        QCOMPARE(frmMain->windowTitle(), QStringLiteral("Orvalis"));

        // A digest, through the dialog, in the same language as the rest.
        QString digestBox;
        QString dialogTitle;
        QStringList boxCut;
        {
            ModalDriver driver;
            driver.onFileDialog([&](QFileDialog* dialog) {
                dialogTitle = dialog->windowTitle();
                ModalDriver::typeInto(dialog, FFolder.filePath(QStringLiteral("data.bin")));
            });
            driver.onBox([&](QMessageBox* box) {
                digestBox = box->text();
                boxCut = cutTexts(box);
                saveShot(box, name + QStringLiteral("-digest"));
                box->defaultButton()->click();
            });
            QTest::keyClick(btnComputeHash(), Qt::Key_Space);
            QTRY_VERIFY(!digestBox.isEmpty());
        }
        QCOMPARE(dialogTitle, QString::fromUtf8(language.openTitle));
        QFile data(FFolder.filePath(QStringLiteral("data.bin")));
        QVERIFY(data.open(QIODevice::ReadOnly));
        QCOMPARE(QString(digestBox).remove(QLatin1Char('\n')),
                 QString::fromLatin1(
                     QCryptographicHash::hash(data.readAll(), QCryptographicHash::Md5).toHex())
                     .toUpper());
        QVERIFY2(boxCut.isEmpty(), qPrintable(boxCut.join(QStringLiteral("; "))));
        // The time it took, in the language's unit; the panel runs to the bar's right edge.
        const QString elapsed = barStatus()->panelText(1);
        QVERIFY2(elapsed.endsWith(TfrmMain::tr("%1 ms").arg(QString()).trimmed()),
                 qPrintable(elapsed));
        const QString longest = TfrmMain::tr("%1 ms").arg(99999999);
        QVERIFY2(barStatus()->fontMetrics().horizontalAdvance(longest) + 8 <=
                     barStatus()->panelRect(1).width(),
                 qPrintable(longest));

        // A failure that our own table words, under the step's name.
        ModalDriver driver;
        QStringList failure;
        driver.typeIntoFileDialog(FFolder.filePath(QStringLiteral("pipe")));
        driver.onBox([&](QMessageBox* box) {
            failure = QStringList{box->windowTitle(), box->text()} + cutTexts(box);
            saveShot(box, name + QStringLiteral("-failure"));
            box->defaultButton()->click();
        });
        QTest::keyClick(btnComputeHash(), Qt::Key_Space);
        QTRY_VERIFY(!failure.isEmpty());
        QCOMPARE(failure.mid(0, 2),
                 (QStringList{QStringLiteral("CreateFile"), QString::fromUtf8(language.notAFile)}));
        QVERIFY2(failure.size() == 2, qPrintable(failure.join(QStringLiteral("; "))));

        // The question, as the window puts it, with Qt's Yes and No.
        QStringList question;
        driver.onBox([&](QMessageBox* box) {
            question << box->windowTitle() << box->text();
            for (QAbstractButton* button : box->buttons()) {
                question << button->text();
            }
            question += cutTexts(box);
            saveShot(box, name + QStringLiteral("-question"));
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(platform::ui::messageBox(
                     frmMain, TfrmMain::tr("Do you want to cancel the operation?"),
                     TfrmMain::tr("Question"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
                 IDNO);
        QCOMPARE(question.mid(0, 2),
                 (QStringList{TfrmMain::tr("Question"), QString::fromUtf8(language.question)}));
        const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
        const QString no = QCoreApplication::translate("QPlatformTheme", "&No");
        QVERIFY2(question.contains(yes) && question.contains(no), qPrintable(question.join('|')));
        if (name != QLatin1String("C")) {
            QVERIFY(yes != QLatin1String("&Yes"));
        }
        QVERIFY2(question.size() == 4, qPrintable(question.join(QStringLiteral("; "))));

        saveShot(frmMain, name + QStringLiteral("-window"));
        const QStringList cut = cutTexts(frmMain);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QCOMPARE(frmMain->size(), QSize(321, 130));
    }
};

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    application.setTitle("Orvalis");
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
