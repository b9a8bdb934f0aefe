// Turning the array under an action's answer key into records, from a parsed answer or
// straight from the answer's text. Both give the same records and the same failures.
#pragma once

#include "answer_json.h"
#include "records/clientesModel.h"
#include "records/datosGraficasModel.h"
#include "records/datosModel.h"
#include "records/json_read.h"
#include "records/sucursalesModel.h"
#include "records/vendedoresModel.h"

#include <QList>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace record_reading {

// The members each record's fromJson reads, at any depth of its element: a chart period's
// dates may come as objects with "date". Reading an answer's text keeps these and no other.
template <class Record> struct MembersRead;
template <> struct MembersRead<sucursales> {
    static constexpr std::string_view names[]{"sucursal", "nombre_sucursal"};
};
template <> struct MembersRead<vendedores> {
    static constexpr std::string_view names[]{"persona", "nombre_vendedor"};
};
template <> struct MembersRead<clientes> {
    static constexpr std::string_view names[]{"cliente", "nombre_cliente", "nombre_comercial"};
};
template <> struct MembersRead<datos> {
    static constexpr std::string_view names[]{"concepto",    "valor_app",      "valor_tradicional",
                                              "valor_total", "porcentaje_app", "porcentaje_tradicional",
                                              "orden"};
};
template <> struct MembersRead<datosGraficas> {
    static constexpr std::string_view names[]{"fecha_inicio", "fecha_termino", "valor_app", "valor_tradicional",
                                              "date"};
};

// One element as a record; throws AnswerError naming the key and the element's position.
template <class Record> Record recordAt(const ordered_json& element, const char* key, std::size_t index)
{
    const auto where = [&] { return std::string("\"") + key + "\", elemento " + std::to_string(index) + ": "; };
    if (!element.is_object())
        throw AnswerError(where() + "debe ser un objeto, pero es " + json_read::typeName(element));
    try {
        return Record::fromJson(element);
    } catch (const ConversionError& error) {
        throw AnswerError(where() + error.what());
    }
}

template <class Record> QList<Record> fromAnswer(const ordered_json& answer, const char* key)
{
    const ordered_json& array = answer_json::answerArray(answer, key);
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    std::size_t index = 0;
    for (const ordered_json& element : array)
        records.append(recordAt<Record>(element, key, index++));
    return records;
}

// Without the whole document in memory: one element at a time, with only the members the
// record reads. Nothing when canceled() said so.
template <class Record>
std::optional<QList<Record>> fromText(std::string_view text, const char* key,
                                      const std::function<bool()>& canceled = {})
{
    QList<Record> records;
    const bool read = answer_json::forEachElement(
        text, key, MembersRead<Record>::names, [&] { records.clear(); },
        [&](const ordered_json& element, std::size_t index) { records.append(recordAt<Record>(element, key, index)); },
        canceled);
    if (!read)
        return std::nullopt;
    // Room for one entry in front, made here off the user-interface thread: a list that puts
    // its own first entry before the records (the client list's "Todos") then moves nothing.
    records.prepend(Record{});
    records.removeFirst();
    return records;
}

} // namespace record_reading
