/*
 * Checks whether ICU can produce long date formats for a locale: it builds a formatter, then
 * compares the language ICU actually resolved with the one asked for. On failure it fills the
 * optional error with the fallback and the ICU version.
 */
#include <engine/icu_check.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <memory>

namespace engine {

bool icuFormatsDates(const char* locale, QString* error)
{
    const icu::Locale wanted(locale);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, wanted));
    const icu::Locale actual = format ? format->getLocale(ULOC_ACTUAL_LOCALE, status) : icu::Locale::getRoot();
    // A formatter that fell back to another language counts as failure. Only languages are
    // compared, so a region fallback still passes.
    if (format && U_SUCCESS(status) && qstrcmp(actual.getLanguage(), wanted.getLanguage()) == 0)
        return true;
    if (error) {
        *error = QStringLiteral(
                     "ICU has no date formats for \"%1\" (%2, ICU %3): its data library is missing or incomplete.")
                     .arg(QString::fromLatin1(locale),
                          format ? QStringLiteral("fell back to \"%1\"").arg(QString::fromLatin1(actual.getName()))
                                 : QStringLiteral("no format"),
                          QString::fromLatin1(U_ICU_VERSION));
    }
    return false;
}

} // namespace engine
