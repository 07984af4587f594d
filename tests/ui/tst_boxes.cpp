// The message boxes and the file dialog on the screens people have: every digit of a digest on
// screen, and copied whole, whatever the width, scale and font; the file dialog's columns shown
// whole. ctest runs these functions once per screen (1024, 1280, 1920 pixels wide) and scale
// factor (1, 1.5, 2).
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenFileDialog.h"
#include "platform/ui/Translations.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QtMath>

#include <functional>

using namespace platform::ui;
using testsupport::ModalDriver;

namespace {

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

// The application's font at `pointSize` (0: the desktop's default) until the end of the scope.
class FontForBoxes {
public:
    explicit FontForBoxes(int pointSize) : FBefore(QApplication::font()) {
        if (pointSize != 0) {
            QFont large = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            large.setPointSize(pointSize);
            QApplication::setFont(large);
        }
    }
    ~FontForBoxes() { QApplication::setFont(FBefore); }
    FontForBoxes(const FontForBoxes&) = delete;
    FontForBoxes& operator=(const FontForBoxes&) = delete;

private:
    const QFont FBefore;
};

} // namespace

class BoxesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDigitIsShown_data();
    void everyDigitIsShown();
    void copyGivesTheDigits_data();
    void copyGivesTheDigits();
    void copyAfterAnyMouseUse_data();
    void copyAfterAnyMouseUse();
    void textStandsBetweenEqualMargins_data();
    void textStandsBetweenEqualMargins();
    void iconIsSharp_data();
    void iconIsSharp();
    void menuInTheUserLanguage_data();
    void menuInTheUserLanguage();
    void fileDialogShowsItsColumnsWhole();

private:
    QWidget FOwner;
    QTranslator FToolkit;
};

void BoxesTest::initTestCase() {
    // Run in another language (ui.boxes.ru), the dialog takes Qt's words for it, as in the
    // program: its columns' titles, and the types and sizes its list shows.
    if (FToolkit.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&FToolkit);
    }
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
    const FontForBoxes font(pointSize);
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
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
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, digest, QString(), MB_OK), IDOK);
    QCOMPARE(modals.boxes().size(), 1);
}

void BoxesTest::copyGivesTheDigits_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("pointSize"); // 0: the desktop's default font
    QTest::addColumn<bool>("inLines");  // whether the box breaks the digest into lines
    QTest::addColumn<int>("selected");  // how many characters of the label a selection takes
    QTest::newRow("MD5, one line") << 32 << 0 << false << 8;
    // Lines at every screen size; the selection crosses at least one break.
    QTest::newRow("SHA512 in a 16 pt font, in lines") << 128 << 16 << true << 80;
}

// Ctrl+C copies the digest, or the digits selected, never a line break; copying does not
// answer the box.
void BoxesTest::copyGivesTheDigits() {
    QFETCH(int, digits);
    QFETCH(int, pointSize);
    QFETCH(bool, inLines);
    QFETCH(int, selected);
    const QString digest = kSha512Abc.left(digits);
    const FontForBoxes font(pointSize);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        QLabel* label = shownLabel(box);
        QVERIFY(label != nullptr);
        QVERIFY2(label->text().contains(QLatin1Char('\n')) == inLines, qPrintable(label->text()));
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), digest);
        QCOMPARE(label->text().mid(4, selected).contains(QLatin1Char('\n')), inLines);
        label->setSelection(4, selected);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 label->text().mid(4, selected).remove(QLatin1Char('\n')));
        QGuiApplication::clipboard()->clear();
        label->setFocus();
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), digest);
        QVERIFY(box->isVisible());
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, digest, QString(), MB_OK), IDOK);
    QCOMPARE(modals.boxes().size(), 1);
}

void BoxesTest::copyAfterAnyMouseUse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("inLines");
    QTest::newRow("SHA256, one line") << kSha512Abc.left(64) << 0 << false;
    QTest::newRow("SHA512 in a 16 pt font, in lines") << kSha512Abc << 16 << true;
    QTest::newRow("a failure's text")
        << QStringLiteral("The file cannot be found. Check its name.") << 0 << false;
}

// Where the mouse left the focus and the selection, Ctrl+C (to whatever has the focus) and the
// text's menu copy the selection, or the whole text; a double click takes a digest whole.
void BoxesTest::copyAfterAnyMouseUse() {
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(bool, inLines);
    const FontForBoxes font(pointSize);
    const bool digest = !text.contains(QLatin1Char(' '));
    const auto copied = [](const std::function<void()>& copy) {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        copy();
        return QGuiApplication::clipboard()->text();
    };
    const auto pressCopy = [] {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    };
    // Runs the text's context menu and picks the item whose text is ITEM.
    const auto fromMenu = [](QLabel* label, const QString& item) {
        QString offered;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            for (QAction* action : menu->actions()) {
                offered += action->text() + QLatin1Char('|');
            }
            for (QAction* action : menu->actions()) {
                if (action->text() == item) {
                    action->trigger();
                }
            }
            menu->close();
        });
        const QPoint at = label->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &event);
        QCOMPARE(offered, QStringLiteral("&Copy|Select All|"));
    };
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        QLabel* label = shownLabel(box);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text().contains(QLatin1Char('\n')), inLines);
        QVERIFY(QTest::qWaitForWindowActive(box));
        const QPoint first(label->fontMetrics().horizontalAdvance(label->text().left(2)),
                           label->fontMetrics().height() / 2);

        // A click puts the focus on the text and selects nothing.
        QTest::mouseClick(label, Qt::LeftButton, {}, first);
        QCOMPARE(QApplication::focusWidget(), label);
        QCOMPARE(copied(pressCopy), text);

        QTest::mouseDClick(label, Qt::LeftButton, {}, first);
        if (digest) {
            QCOMPARE(QString(label->selectedText()).remove(QChar::ParagraphSeparator), text);
        }
        QCOMPARE(copied(pressCopy), digest ? text : label->selectedText());

        label->setSelection(3, 5);
        QCOMPARE(copied(pressCopy), text.mid(3, 5));
        QCOMPARE(copied([&] { fromMenu(label, QStringLiteral("&Copy")); }), text.mid(3, 5));
        label->setSelection(0, 0);
        QCOMPARE(copied([&] { fromMenu(label, QStringLiteral("&Copy")); }), text);
        fromMenu(label, QStringLiteral("Select All"));
        QCOMPARE(QString(label->selectedText()).remove(QChar::ParagraphSeparator), text);

        // The focus on OK: the box copies what its text holds selected.
        box->button(QMessageBox::Ok)->setFocus();
        label->setSelection(0, 0);
        QCOMPARE(copied(pressCopy), text);
        QVERIFY(box->isVisible());
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, text, QString(), MB_OK), IDOK);
    QCOMPARE(modals.boxes().size(), 1);
}

void BoxesTest::textStandsBetweenEqualMargins_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("style");
    QTest::newRow("SHA256, no icon") << kSha512Abc.left(64) << MB_OK;
    QTest::newRow("SHA512, no icon") << kSha512Abc << MB_OK;
    QTest::newRow("a failure, its icon")
        << QStringLiteral("The file cannot be found.") << (MB_OK | MB_ICONERROR);
}

// Without an icon the text stands between equal margins; with one it stands right of it.
void BoxesTest::textStandsBetweenEqualMargins() {
    QFETCH(QString, text);
    QFETCH(unsigned, style);
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        QLabel* label = shownLabel(box);
        QVERIFY(label != nullptr);
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        const int left = label->mapTo(box, label->contentsRect().topLeft()).x();
        const int right = box->width() - (left + widest);
        const auto margins = qPrintable(
            QStringLiteral("%1 px left of the text, %2 px right of it").arg(left).arg(right));
        QLabel* icon = nullptr;
        for (QLabel* child : box->findChildren<QLabel*>()) {
            if (child->isVisible() && !child->pixmap().isNull()) {
                icon = child;
            }
        }
        if ((style & MB_ICONERROR) != 0) {
            QVERIFY(icon != nullptr);
            QVERIFY2(icon->mapTo(box, QPoint(icon->width(), 0)).x() < left, margins);
        } else {
            QVERIFY(icon == nullptr);
            QVERIFY2(std::abs(left - right) <= 2, margins);
        }
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, text, QString(), style), IDOK);
    QCOMPARE(modals.boxes().size(), 1);
}

void BoxesTest::iconIsSharp_data() {
    QTest::addColumn<unsigned>("style");
    QTest::newRow("error") << (MB_OK | MB_ICONERROR);
    QTest::newRow("question") << (MB_YESNO | MB_ICONQUESTION);
    QTest::newRow("information") << (MB_OK | MB_ICONINFORMATION);
}

// The icon has a device pixel for every one the screen shows, at any scale, and is no blank.
void BoxesTest::iconIsSharp() {
    QFETCH(unsigned, style);
    const bool question = (style & 0xF) == MB_YESNO;
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        QLabel* icon = nullptr;
        for (QLabel* child : box->findChildren<QLabel*>()) {
            if (child->isVisible() && !child->pixmap().isNull()) {
                icon = child;
            }
        }
        QVERIFY(icon != nullptr);
        const QPixmap pixmap = icon->pixmap();
        const qreal ratio = box->devicePixelRatioF();
        const QSizeF shown = pixmap.deviceIndependentSize();
        QVERIFY2(pixmap.width() >= qCeil(shown.width() * ratio) &&
                     pixmap.height() >= qCeil(shown.height() * ratio),
                 qPrintable(QStringLiteral("a %1x%2 icon shown at %3x%4 on a screen of ratio %5")
                                .arg(pixmap.width())
                                .arg(pixmap.height())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(ratio)));
        const QImage image = pixmap.toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255) {
                    colours.insert(image.pixel(x, y));
                }
            }
        }
        QVERIFY2(colours.size() >= 2, "the icon is blank");
        box->button(question ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, QStringLiteral("Some text."), QString(), style),
             question ? IDNO : IDOK);
    QCOMPARE(modals.boxes().size(), 1);
}

void BoxesTest::menuInTheUserLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("offered");
    // The words of Qt's own text menus in each language, as Qt's translations have them.
    QTest::newRow("C") << "C"
                       << "&Copy|Select All|";
    QTest::newRow("de") << "de"
                        << "&Kopieren|Alles auswählen|";
    QTest::newRow("es") << "es"
                        << "&Copiar|Seleccionar todo|";
    QTest::newRow("fr") << "fr"
                        << "Cop&ier|Tout sélectionner|";
    QTest::newRow("ja") << "ja"
                        << "コピー(&C)|すべてを選択|";
    QTest::newRow("ru") << "ru"
                        << "&Копировать|Выделить всё|";
    QTest::newRow("zh_CN") << "zh_CN"
                           << "复制(&C)|全选|";
}

// The text's menu speaks the user's language, from the program's own catalogue, and its items
// still do what they say.
void BoxesTest::menuInTheUserLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, offered);
    const Translations translations(QStringLiteral("orvalis"), QLocale(locale));
    QCOMPARE(translations.language(), locale == QLatin1String("C") ? QString() : locale);
    const QString text = kSha512Abc.left(32);
    ModalDriver modals;
    modals.onBox([&](QMessageBox* box) {
        QLabel* label = shownLabel(box);
        QVERIFY(label != nullptr);
        QString seen;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            for (QAction* action : menu->actions()) {
                seen += action->text() + QLatin1Char('|');
            }
            // Select All, then the selection is the whole text.
            menu->actions().constLast()->trigger();
            menu->close();
        });
        const QPoint at = label->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &event);
        QCOMPARE(seen, offered);
        QCOMPARE(label->selectedText(), text);
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(messageBox(&FOwner, text, QString(), MB_OK), IDOK);
    QCOMPARE(modals.boxes().size(), 1);
}

// Every column of the file dialog's list as wide as its title and its texts, and the list as
// wide as its columns: a folder and a text file of ordinary names, the file's type a long one.
// (A name longer than the screen leaves room for is shortened in the middle, as Qt does.)
void BoxesTest::fileDialogShowsItsColumnsWhole() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a folder")));
    QFile file(dir.filePath(QStringLiteral("some file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("some text\n") > 0);
    file.close();
    ModalDriver modals;
    modals.onFileDialog([&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path());
        auto* list = dialog->findChild<QTreeView*>(); // the dialog's one tree, its list of files
        QVERIFY(list != nullptr && list->isVisible());
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
        const QHeaderView* header = list->header();
        const QAbstractItemView* view = list; // where sizeHintForColumn() is public
        const auto cut = [&] {
            QStringList cut;
            for (int column = 0; column < header->count(); ++column) {
                const int needed =
                    std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
                if (!header->isSectionHidden(column) && header->sectionSize(column) < needed) {
                    cut << QStringLiteral("%1: %2 of %3")
                               .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                               .arg(header->sectionSize(column))
                               .arg(needed);
                }
            }
            return cut.join(QStringLiteral("; "));
        };
        QTRY_COMPARE(cut(), QString());
        const auto sections = [&] {
            QStringList sizes;
            for (int column = 0; column < header->count(); ++column) {
                sizes << QString::number(header->sectionSize(column));
            }
            return QStringLiteral("columns %1 in a list %2 wide, the dialog %3 wide")
                .arg(sizes.join(QLatin1Char('+')))
                .arg(list->viewport()->width())
                .arg(dialog->width());
        };
        QTRY_VERIFY2(header->length() <= list->viewport()->width(), qPrintable(sections()));
        const QRect screen = dialog->screen()->availableGeometry();
        QVERIFY2(screen.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2")
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())));
        dialog->reject();
    });
    QString chosen;
    QVERIFY(!getOpenFileName(&FOwner, chosen));
    QCOMPARE(modals.fileDialogs(), 1);
}

QTEST_MAIN(BoxesTest)
#include "tst_boxes.moc"
