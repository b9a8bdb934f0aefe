// Reading record fields from decoded JSON objects, with the type rules the
// backend's answers must follow. Failures throw ConversionError.
#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

using ordered_json = nlohmann::ordered_json;

// A JSON value of the wrong type, or a text that cannot be read as a number or date.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class JsonTypeError : public ConversionError {
public:
    using ConversionError::ConversionError;
};
class JsonFormatError : public ConversionError {
public:
    using ConversionError::ConversionError;
};

namespace json_read {

// The member under key, or nullptr when it is missing. The object must be an object.
const ordered_json* member(const ordered_json& object, const char* key);

// A JSON string, or no value for a missing key or null; any other type throws.
std::optional<QString> text(const ordered_json& object, const char* key);

// A JSON integer (no fraction, no exponent), or no value for a missing key or null.
std::optional<qint64> integer(const ordered_json& object, const char* key);

// The value's JSON text read as a decimal: a number, or a string holding one.
// Missing, null and every other type throw.
double numberFromText(const ordered_json& object, const char* key);

// A JSON string holding a decimal; every other type, missing or null throws.
double decimalString(const ordered_json& object, const char* key);

// Checks that an optional member is one of the allowed types (the value is not kept).
void requireStringOrNull(const ordered_json& object, const char* key);
void requireIntegerOrNull(const ordered_json& object, const char* key);

// Optional sign, digits, optional point and exponent, blanks around allowed.
std::optional<double> parseDecimal(std::string_view text);

// ISO 8601: yyyy-MM-dd or yyyyMMdd, then optionally T or a blank and
// HH[:mm[:ss[.fraction]]] (colons optional), then optionally Z or ±HH[:mm]. Without a zone the
// result is local time, with one it is that instant in UTC.
std::optional<QDateTime> parseIsoDateTime(std::string_view text);

// "d MMM yyyy" with the Spanish abbreviated month names, from the date's own fields.
QString formatDayMonthYear(const QDateTime& dateTime);

// Spanish name of a JSON type, for error messages.
const char* typeName(const ordered_json& value);

} // namespace json_read
