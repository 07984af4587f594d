// The user's language: the program's own texts from the catalogue built into it, and Qt's
// (the dialogs' titles, labels and buttons, the text menus) from the system's Qt translations.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace platform::ui {

class Translations {
public:
    // Installs the program's catalogue `catalogue` (":/i18n/<catalogue>_<language>.qm") and
    // Qt's "qtbase" for the first of the locale's UI languages that the program speaks, so
    // that the two never disagree. Where English (or the C locale) comes first, nothing is
    // installed: the texts are written in English, and a start in English loads no file.
    explicit Translations(const QString& catalogue, const QLocale& locale = QLocale());
    // Takes them out again: texts looked up afterwards are English.
    ~Translations();

    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The language installed, as the catalogue's file names it ("de", "zh_CN"), or empty.
    QString language() const { return FLanguage; }
    // Whether Qt's own translation for that language was found on the system.
    bool toolkitTranslated() const { return FToolkitInstalled; }

private:
    QTranslator FProgram;
    QTranslator FToolkit;
    QString FLanguage;
    bool FToolkitInstalled = false;
};

} // namespace platform::ui
