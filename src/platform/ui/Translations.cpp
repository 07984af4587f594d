// The program's catalogue and Qt's translations, chosen by the user's UI languages.
#include "platform/ui/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

namespace platform::ui {

Translations::Translations(const QString& catalogue, const QLocale& locale) {
    for (const QString& tag : locale.uiLanguages()) {
        const QLocale language(tag);
        if (language.language() == QLocale::C || language.language() == QLocale::English) {
            return;
        }
        // Tries the tag's full name first, then shorter ones ("zh_Hans_CN", "zh_CN", "zh"), so
        // one file serves every country of a language while zh_CN stays apart from zh_TW.
        if (!FProgram.load(language, catalogue, QStringLiteral("_"), QStringLiteral(":/i18n"))) {
            continue;
        }
        QCoreApplication::installTranslator(&FProgram);
        FLanguage = QFileInfo(FProgram.filePath()).completeBaseName().mid(catalogue.size() + 1);
        // Qt's own for the very language ours was found for, not for the next one in the list.
        FToolkitInstalled =
            FToolkit.load(QLocale(FLanguage), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&FToolkit);
        return;
    }
}

Translations::~Translations() {
    QCoreApplication::removeTranslator(&FToolkit);
    QCoreApplication::removeTranslator(&FProgram);
}

} // namespace platform::ui
