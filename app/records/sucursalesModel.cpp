/*
 * Builds one branch from its code and name, starting unselected.
 */
#include "sucursalesModel.h"

sucursales sucursales::fromJson(const ordered_json& json)
{
    return {json_read::text(json, "sucursal"), json_read::text(json, "nombre_sucursal"), false};
}
