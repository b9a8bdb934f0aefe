#pragma once

#include <QLocale>
#include <QStringList>

#include <memory>

class QTranslator;

// Spanish is the only language; the application has no texts of its own to translate.
class FFLocalizations {
public:
    static QStringList languages() { return {QStringLiteral("es")}; }
};

class FFLocalizationsDelegate {
public:
    // "es" is supported; "es_MX" and "en" are not.
    static bool isSupported(const QString& localeName);
    static bool isSupported(const QLocale& locale);
    static std::unique_ptr<FFLocalizations> load(const QLocale&) { return std::make_unique<FFLocalizations>(); }
    static bool shouldReload(const FFLocalizationsDelegate&) { return false; }
};

// Installs Qt's Spanish texts for its standard dialogs and controls, from Qt's
// own translations or else from the copy shipped in assetFolder. Returns false
// when neither could be loaded (the controls then stay in English).
bool installPlatformTranslations(const QString& assetFolder);
