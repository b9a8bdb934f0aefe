/*
 * Reads one week of a concept's chart series from a backend object. Each of the two dates may come
 * as an object holding a "date" text or as a bare date text. Both dates are effectively required:
 * dateMember gives no value for a missing or null member, and formatted then throws. The
 * day-month-year texts are built from the parsed dates, and the two values must be JSON strings
 * holding decimals.
 */
#include "datosGraficasModel.h"

namespace {

[[noreturn]] void throwBadDate(const char* key, const std::string& text)
{
    // Keeps the message short: a text over 40 bytes is cut to its first 40 and marked with an
    // ellipsis.
    const std::string shown = text.size() > 40 ? text.substr(0, 40) + "…" : text;
    throw JsonFormatError(std::string("\"") + key + "\": \"" + shown + "\" no es una fecha ISO 8601");
}

// An object read as a fecha, or else a date text; missing or null gives no value.
std::optional<QDateTime> dateMember(const ordered_json& json, const char* key)
{
    const ordered_json* value = json_read::member(json, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_object()) {
        try {
            // An object whose "date" is missing, of the wrong type or unreadable throws a
            // ConversionError here, which the catch below swallows.
            return fecha::fromJson(*value).date;
        } catch (const ConversionError&) {
            // falls through to the text rule, which the object fails below
        }
    }
    if (!value->is_string())
        throw JsonTypeError(std::string("\"") + key + "\" debe ser un objeto con \"date\" o un texto de fecha, pero es "
                            + json_read::typeName(*value));
    const auto& text = value->get_ref<const std::string&>();
    if (auto date = json_read::parseIsoDateTime(text))
        return date;
    throwBadDate(key, text);
}

QString formatted(const std::optional<QDateTime>& date, const char* key)
{
    if (!date)
        throw JsonTypeError(std::string("\"") + key + "\" debe ser una fecha, pero falta o es null");
    return json_read::formatDayMonthYear(*date);
}

} // namespace

// Unlike dateMember, "date" is required here, so a fecha that returns always holds a date.
fecha fecha::fromJson(const ordered_json& json)
{
    const ordered_json* value = json_read::member(json, "date");
    if (!value || value->is_null())
        throw JsonTypeError("\"date\" debe ser un texto de fecha, pero falta o es null");
    if (!value->is_string())
        throw JsonTypeError(std::string("\"date\" debe ser un texto de fecha, pero es ") + json_read::typeName(*value));
    const auto& text = value->get_ref<const std::string&>();
    if (auto date = json_read::parseIsoDateTime(text))
        return {date};
    throwBadDate("date", text);
}

datosGraficas datosGraficas::fromJson(const ordered_json& json)
{
    datosGraficas record;
    record.fecha_inicio = dateMember(json, "fecha_inicio");
    record.fecha_termino = dateMember(json, "fecha_termino");
    record.cFecha_Inicio = formatted(record.fecha_inicio, "fecha_inicio");
    record.cFecha_Termino = formatted(record.fecha_termino, "fecha_termino");
    // Unlike the summary rows, a JSON number here throws: decimalString takes only strings holding
    // a decimal.
    record.valor_app = json_read::decimalString(json, "valor_app");
    record.valor_tradicional = json_read::decimalString(json, "valor_tradicional");
    return record;
}
