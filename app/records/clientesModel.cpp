/*
 * Builds one client from a backend object: its number and name, starting unselected, with
 * "nombre_comercial" only type-checked.
 */
#include "clientesModel.h"

clientes clientes::fromJson(const ordered_json& json)
{
    clientes record{json_read::integer(json, "cliente"), json_read::text(json, "nombre_cliente"), false};
    json_read::requireStringOrNull(json, "nombre_comercial"); // checked, not kept
    return record;
}
