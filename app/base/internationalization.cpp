/*
 * Decides which locale names count as supported, and loads Qt's own Spanish texts for its dialogs
 * and controls.
 */
#include "internationalization.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool FFLocalizationsDelegate::isSupported(const QString& localeName)
{
    QString name = localeName;
    // A trailing "_", as in "es_", is dropped so that it matches "es".
    if (name.endsWith(u'_'))
        name.chop(1);
    return FFLocalizations::languages().contains(name);
}

bool FFLocalizationsDelegate::isSupported(const QLocale& locale)
{
    // A locale with a country ("es_MX") is not supported; the language alone is.
    return isSupported(QLocale::languageToCode(locale.language()));
}

bool installPlatformTranslations(const QString& assetFolder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("qtbase_es");
    // Qt's installed translations are tried first; the asset folder's copy is used only when they
    // fail.
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || translator->load(name, QDir(assetFolder).filePath(QStringLiteral("translations")))) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    // Not installed, so it is freed now instead of staying with its parent until exit.
    delete translator;
    return false;
}
