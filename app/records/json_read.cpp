/*
 * Implements the typed field readers that the records' fromJson functions call, and the parsers
 * behind them. Each reader finds its key with member and treats a missing key and null alike. A
 * wrong JSON type throws JsonTypeError, and a value that cannot be read throws JsonFormatError;
 * both messages carry the quoted key, and the type errors also carry the Spanish type name from
 * typeName. Numeric texts go through parseDecimal and date texts through parseIsoDateTime.
 * formatDayMonthYear turns a parsed date into display text, using month names loaded once from
 * ICU.
 */
#include "json_read.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace json_read {
namespace {

std::string quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

[[noreturn]] void throwType(const char* key, const char* expected, const ordered_json& value)
{
    throw JsonTypeError(quoted(key) + " debe ser " + expected + ", pero es " + typeName(value));
}

[[noreturn]] void throwMissing(const char* key, const char* expected)
{
    throw JsonTypeError(quoted(key) + " debe ser " + expected + ", pero falta o es null");
}

// Shortens a value quoted in an error message: up to 40 bytes pass whole, and a longer one keeps
// its first 40 and gains an ellipsis.
std::string shortened(std::string_view text)
{
    constexpr std::size_t limit = 40;
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "…";
}

bool isBlank(char c)
{
    // ASCII whitespace only; parseDecimal trims nothing else, so other Unicode spaces make a
    // number text invalid.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads exactly count digits at pos, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count)
{
    // On any failure pos stays where it was; on success it moves by count, e.g. "2024" with count
    // 4 gives 2024 and moves pos by 4.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

// Consumes c only when it is the very next character, so optional separators can be tried without
// a separate peek.
bool accept(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

const std::array<QString, 12>& spanishShortMonths()
{
    // Built once, on first use, and reused by every later call to formatDayMonthYear.
    static const std::array<QString, 12> months = [] {
        std::array<QString, 12> names;
        UErrorCode status = U_ZERO_ERROR;
        icu::DateFormatSymbols symbols(icu::Locale("es"), status);
        int32_t count = 0;
        const icu::UnicodeString* shortMonths = U_SUCCESS(status)
            ? symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED)
            : nullptr;
        for (int i = 0; i < 12; ++i) {
            if (shortMonths && i < count) {
                // ICU's UnicodeString and QString both hold UTF-16, so the buffer is copied code
                // unit for code unit.
                names[i] = QString(reinterpret_cast<const QChar*>(shortMonths[i].getBuffer()), shortMonths[i].length());
            } else {
                // Also covers ICU returning fewer than twelve names: each missing month shows as
                // its number, so March would read "3".
                names[i] = QString::number(i + 1); // ICU without Spanish data: digits rather than nothing
            }
        }
        return names;
    }();
    return months;
}

} // namespace

const char* typeName(const ordered_json& value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return "null";
    case ordered_json::value_t::object:
        return "un objeto";
    case ordered_json::value_t::array:
        return "un arreglo";
    case ordered_json::value_t::string:
        return "un texto";
    case ordered_json::value_t::boolean:
        return "un booleano";
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
        return "un número entero";
    case ordered_json::value_t::number_float:
        return "un número con decimales";
    case ordered_json::value_t::binary:
        return "un valor binario";
    case ordered_json::value_t::discarded:
        break;
    }
    return "un valor desconocido";
}

const ordered_json* member(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> text(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throwType(key, "un texto", *value);
    const auto& s = value->get_ref<const std::string&>();
    // The bytes are decoded as UTF-8.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<qint64> integer(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    // Signed integers are returned as they are; nlohmann stores a non-negative integer read from
    // JSON text as unsigned, so most positive values take the branch below.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto v = value->get<std::uint64_t>();
        // An unsigned value above the qint64 maximum, such as 9223372036854775808, is a format
        // error rather than wrapping to a negative number.
        if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw JsonFormatError(quoted(key) + ": el entero " + std::to_string(v) + " está fuera de rango");
        return qint64(v);
    }
    // Floats, strings, booleans and the other types are type errors, even a float with no fraction
    // such as 3.0.
    throwType(key, "un número entero", *value);
}

double numberFromText(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    if (!value || value->is_null())
        throwMissing(key, "un número");
    // Integer and float JSON numbers convert to double directly; only strings go through
    // parseDecimal.
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        throwType(key, "un número", *value);
    const auto& s = value->get_ref<const std::string&>();
    // E.g. "12.50" gives 12.5, while "12,50" or "abc" fall through to the format error below.
    if (const auto number = parseDecimal(s))
        return *number;
    throw JsonFormatError(quoted(key) + ": \"" + shortened(s) + "\" no es un número");
}

double decimalString(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    if (!value || value->is_null())
        throwMissing(key, "un texto con un número");
    if (!value->is_string())
        throwType(key, "un texto con un número", *value);
    const auto& s = value->get_ref<const std::string&>();
    if (const auto number = parseDecimal(s))
        return *number;
    throw JsonFormatError(quoted(key) + ": \"" + shortened(s) + "\" no es un número");
}

void requireStringOrNull(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    // A missing key passes too; only a present value of another type throws.
    if (value && !value->is_null() && !value->is_string())
        throwType(key, "un texto o null", *value);
}

void requireIntegerOrNull(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    // is_number_integer holds for both signed and unsigned JSON integers, so both pass; a float
    // such as 1.0 throws.
    if (value && !value->is_null() && !value->is_number_integer())
        throwType(key, "un número entero o null", *value);
}

std::optional<double> parseDecimal(std::string_view text)
{
    // Blanks are trimmed at both ends first; an empty or all-blank text then has no mantissa digit
    // and is rejected.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);

    // Validate the notation ourselves: from_chars would also take "inf" and "nan".
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    // Digits before and after the point are counted together, so "5." and ".5" pass, while "."
    // alone or a bare sign does not.
    std::size_t mantissaDigits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        ++mantissaDigits;
    }
    if (accept(text, pos, '.')) {
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    // An exponent marker needs at least one digit after its optional sign: "1e3" passes, "1e" and
    // "1e+" fail.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        std::size_t exponentDigits = 0;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over rejects the whole text, such as the comma in "1,000" or a unit after the
    // number.
    if (pos != text.size())
        return std::nullopt;

    // from_chars takes no leading '+'.
    std::string_view number = text;
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    // Trace: " +1.5e3 " is trimmed to "+1.5e3", passes the checks above, loses its '+' and is read
    // as 1500.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value beyond double's range, such as "1e999", makes from_chars report an error, so it
    // gives no value instead of infinity.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parseIsoDateTime(std::string_view text)
{
    std::size_t pos = 0;
    const auto year = digits(text, pos, 4);
    if (!year)
        return std::nullopt;
    // Dashes are all or nothing: "2024-03-04" and "20240304" pass, while "2024-0304" and
    // "202403-04" fail.
    const bool dashed = accept(text, pos, '-');
    const auto month = digits(text, pos, 2);
    if (!month || (dashed && !accept(text, pos, '-')))
        return std::nullopt;
    const auto day = digits(text, pos, 2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    // QDate rejects impossible days such as February 30, and year 0 is refused as well.
    if (!date.isValid() || *year == 0)
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, millisecond = 0;
    std::optional<int> offsetSeconds;
    // A date alone gives midnight; anything after the day must start with T or a blank, followed
    // by at least the hour.
    if (pos < text.size()) {
        if (!accept(text, pos, 'T') && !accept(text, pos, ' '))
            return std::nullopt;
        const auto h = digits(text, pos, 2);
        if (!h)
            return std::nullopt;
        hour = *h;
        // A colon or a digit right after the hour introduces minutes, so "10:30" and "1030" both
        // read, while "10" alone keeps minute 0.
        if (accept(text, pos, ':') || (pos < text.size() && isDigit(text[pos]))) {
            const auto m = digits(text, pos, 2);
            if (!m)
                return std::nullopt;
            minute = *m;
            if (accept(text, pos, ':') || (pos < text.size() && isDigit(text[pos]))) {
                const auto s = digits(text, pos, 2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (accept(text, pos, '.') || accept(text, pos, ',')) {
                    std::size_t fractionDigits = 0;
                    // The fraction is truncated to milliseconds: ".1234" adds 100 + 20 + 3 = 123
                    // and skips the 4, and a fraction of zeros gives 0.
                    int scale = 100;
                    while (pos < text.size() && isDigit(text[pos])) {
                        if (scale > 0) {
                            millisecond += (text[pos] - '0') * scale;
                            scale /= 10;
                        }
                        ++pos;
                        ++fractionDigits;
                    }
                    if (fractionDigits == 0)
                        return std::nullopt;
                }
            }
        }
        // Ranges are checked only after reading, so "25:00" reads and then fails here.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;

        if (accept(text, pos, 'Z') || accept(text, pos, 'z')) {
            offsetSeconds = 0;
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            const int sign = text[pos] == '-' ? -1 : 1;
            ++pos;
            const auto offsetHours = digits(text, pos, 2);
            if (!offsetHours)
                return std::nullopt;
            int offsetMinutes = 0;
            // After the offset hours, anything left must be two minute digits with an optional
            // colon: "+05", "+0530" and "+05:30" pass, "+05:" fails.
            if (pos < text.size()) {
                accept(text, pos, ':');
                const auto m = digits(text, pos, 2);
                if (!m)
                    return std::nullopt;
                offsetMinutes = *m;
            }
            if (*offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            // E.g. "-06:00" gives -21600 seconds; subtracting that below turns 10:00-06:00 into
            // 16:00 UTC.
            offsetSeconds = sign * (*offsetHours * 3600 + offsetMinutes * 60);
        }
        if (pos != text.size())
            return std::nullopt;
    }

    const QTime time(hour, minute, second, millisecond);
    if (!offsetSeconds) {
        // Where the clocks skip midnight (daylight saving starting at 00:00),
        // a day's midnight is its first instant rather than an invalid time.
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() || time != QTime(0, 0) ? local : date.startOfDay();
    }
    QDateTime utc(date, time, Qt::UTC);
    return utc.addSecs(-*offsetSeconds);
}

QString formatDayMonthYear(const QDateTime& dateTime)
{
    int year = 0, month = 0, day = 0;
    dateTime.date().getDate(&year, &month, &day); // one calendar conversion for all three fields
    // A year outside 1 to 9999 would not fit the four-digit field below, so it throws instead.
    if (year < 1 || year > 9999)
        throw JsonFormatError("la fecha está fuera del intervalo de años 1 a 9999");
    // The index is the month minus one, because ICU's list starts at January.
    const QString& monthName = spanishShortMonths()[month - 1];
    QString text;
    // The reserve leaves room for up to two day digits, two spaces and four year digits.
    text.reserve(monthName.size() + 8);
    text += QString::number(day);
    text += u' ';
    text += monthName;
    text += u' ';
    // Exactly four year digits, zero-padded, so year 987 gives "0987"; the day is not padded, so 4
    // March 2024 gives "4", a space, March's short name, a space and "2024".
    const char yearDigits[4]
        = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10), char('0' + year % 10)};
    text += QLatin1StringView(yearDigits, 4);
    return text;
}

} // namespace json_read
