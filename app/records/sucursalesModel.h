/*
 * Declares the branch record: an optional code, a name and a selection flag.
 */
#pragma once

#include "json_read.h"

// One branch.
struct sucursales {
    std::optional<QString> sucursal;
    std::optional<QString> nombre_sucursal;
    bool seleccionada = false;

    static sucursales fromJson(const ordered_json& json);
};
