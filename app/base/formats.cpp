/*
 * Formats numbers and dates with ICU, building each formatter once per pattern (and locale) and
 * keeping it in a function-local map. Number patterns use the root symbols, half-up rounding and a
 * minus on negatives only. Dates are placed at UTC midnight and formatted in UTC, so the date's
 * own day shows in any local zone. An ICU failure falls back to QString::number or ISO text. Only
 * the skeleton cache takes a lock, because prepareDateSkeleton fills it from a pool thread.
 */
#include "formats.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QThreadPool>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace formats {
namespace {

QString toQString(const icu::UnicodeString& text)
{
    // ICU's UChar and QChar are both UTF-16 code units, so the buffer is copied as it stands, with
    // no conversion.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

const icu::number::LocalizedNumberFormatter* numberFormatter(const QString& pattern)
{
    static std::map<QString, std::unique_ptr<icu::number::LocalizedNumberFormatter>> cache;
    // operator[] makes an empty slot; a failed build returns before filling it, so the next call
    // tries again.
    auto& slot = cache[pattern];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        // The symbols of the root data: "," between thousands, "." before decimals.
        auto* symbols = new icu::DecimalFormatSymbols(icu::Locale::getRoot(), status);
        icu::DecimalFormat format(toUnicode(pattern), symbols, status);
        format.setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
        format.setMinimumIntegerDigits(1); // 0.5 reads "0.5", not ".5"
        if (U_FAILURE(status))
            return nullptr;
        const icu::number::LocalizedNumberFormatter* base = format.toNumberFormatter(status);
        if (U_FAILURE(status) || !base)
            return nullptr;
        // With UNUM_SIGN_NEGATIVE, a minus shows only below zero, so -0.04 under "#,###,##0.0"
        // reads "0.0" and not "-0.0". change_text relies on this when it compares against "0.0".
        slot = std::make_unique<icu::number::LocalizedNumberFormatter>(base->sign(UNUM_SIGN_NEGATIVE));
    }
    return slot.get();
}

UDate utcMidnight(QDate date)
{
    return UDate(QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
}

// The formatter reads the fields in UTC, where the date is placed at midnight.
std::unique_ptr<icu::DateFormat> inUtc(icu::DateFormat* format, UErrorCode status)
{
    // Owned before the status is checked, so a format ICU returned alongside a failure is still
    // freed.
    std::unique_ptr<icu::DateFormat> owned(format);
    if (U_FAILURE(status))
        return nullptr;
    owned->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    return owned;
}

QString formatWith(icu::DateFormat* format, QDate date)
{
    if (!format)
        return date.toString(Qt::ISODate);
    icu::UnicodeString text;
    format->format(utcMidnight(date), text);
    return toQString(text);
}

} // namespace

QString patronValor(int indiceRegistro)
{
    // Indices 0–2 get the plain pattern, 3–4 the "$" one, and 5 and up the decimal one; a negative
    // index is below 3 and gets the plain one.
    return indiceRegistro < 3 ? QStringLiteral("#,###,###")
        : indiceRegistro < 5  ? QStringLiteral("$ #,###,###")
                              : QStringLiteral("#,###,###.##");
}

QString formatoHoja(int indiceRegistro)
{
    return indiceRegistro < 3 ? QStringLiteral("#,##0")
        : indiceRegistro < 5  ? QStringLiteral("$ #,##0")
                              : QStringLiteral("#,##0.00");
}

QString decimal(double value, const QString& pattern)
{
    const auto* formatter = numberFormatter(pattern);
    if (!formatter)
        return QString::number(value);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter->formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value);
}

QString compactLong(double value, const char* locale)
{
    // An unknown locale or notation surfaces only in formatDouble's status, which is checked
    // below.
    static std::map<std::string, icu::number::LocalizedNumberFormatter> cache;
    auto it = cache.find(locale);
    if (it == cache.end())
        it = cache
                 .emplace(locale,
                          icu::number::NumberFormatter::withLocale(icu::Locale(locale))
                              .notation(icu::number::Notation::compactLong()))
                 .first;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = it->second.formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value);
}

namespace {

// Skeleton formats may be made on a worker thread (prepareDateSkeleton); the
// lock is held while one is made, so a caller waits for it rather than make it twice.
std::mutex skeletonFormatsMutex;

icu::DateFormat* skeletonFormat(const std::string& skeleton, const std::string& locale)
{
    static std::map<std::string, std::unique_ptr<icu::DateFormat>> cache;
    auto& slot = cache[skeleton + '@' + locale];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        // A failed creation leaves the slot empty, so formatWith gives ISO text and the next call
        // tries again.
        slot = inUtc(icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(skeleton),
                                                                icu::Locale(locale.c_str()), status),
                     status);
    }
    return slot.get();
}

} // namespace

QString dateSkeleton(QDate date, const char* skeleton, const char* locale)
{
    // The lock covers formatting too, because the cached format is shared and a pool thread may be
    // adding another entry to the same map.
    const std::lock_guard lock(skeletonFormatsMutex);
    return formatWith(skeletonFormat(skeleton, locale), date);
}

void prepareDateSkeleton(const char* skeleton, const char* locale)
{
    // The texts are copied into the task, because the caller's pointers need not outlive it.
    QThreadPool::globalInstance()->start([skeleton = std::string(skeleton), locale = std::string(locale)] {
        const std::lock_guard lock(skeletonFormatsMutex);
        skeletonFormat(skeleton, locale);
    });
}

QString datePattern(QDate date, const char* pattern, const char* locale)
{
    static std::map<std::string, std::unique_ptr<icu::DateFormat>> cache;
    auto& slot = cache[std::string(pattern) + '@' + locale];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot = inUtc(new icu::SimpleDateFormat(icu::UnicodeString::fromUTF8(pattern), icu::Locale(locale), status),
                     status);
    }
    return formatWith(slot.get(), date);
}

} // namespace formats
