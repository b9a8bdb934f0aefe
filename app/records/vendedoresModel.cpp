/*
 * Builds one salesperson from code and name, selected and visible.
 */
#include "vendedoresModel.h"

vendedores vendedores::fromJson(const ordered_json& json)
{
    return {json_read::text(json, "persona"), json_read::text(json, "nombre_vendedor"), true, true};
}
