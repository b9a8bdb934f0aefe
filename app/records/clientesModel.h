#pragma once

#include "json_read.h"

// One client.
struct clientes {
    std::optional<qint64> cliente;
    std::optional<QString> nombre_cliente;
    bool seleccionado = false;

    static clientes fromJson(const ordered_json& json);
};
// Long lists of clients move by memory copy, not element by element.
Q_DECLARE_TYPEINFO(clientes, Q_RELOCATABLE_TYPE);
