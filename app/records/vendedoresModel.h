#pragma once

#include "json_read.h"

// One salesperson. Arrives ticked and listed.
struct vendedores {
    std::optional<QString> persona;
    std::optional<QString> nombre_vendedor;
    bool seleccionado = true;
    bool visible = true;

    static vendedores fromJson(const ordered_json& json);
};
