/*
 * Reads one summary row: the concept may be missing or null, but each of the five figures is
 * required and may be a JSON number or a text holding one; "orden" is only type-checked.
 */
#include "datosModel.h"

datos datos::fromJson(const ordered_json& json)
{
    datos record;
    record.concepto = json_read::text(json, "concepto");
    record.valor_app = json_read::numberFromText(json, "valor_app");
    record.valor_tradicional = json_read::numberFromText(json, "valor_tradicional");
    record.valor_total = json_read::numberFromText(json, "valor_total");
    record.porcentaje_app = json_read::numberFromText(json, "porcentaje_app");
    record.porcentaje_tradicional = json_read::numberFromText(json, "porcentaje_tradicional");
    json_read::requireIntegerOrNull(json, "orden"); // checked, not kept
    return record;
}
