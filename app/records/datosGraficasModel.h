#pragma once

#include "json_read.h"

// A date as the backend may send it: {"date": "2024-03-04 00:00:00.000000", ...}.
struct fecha {
    std::optional<QDateTime> date;

    static fecha fromJson(const ordered_json& json);
};

// One week of a concept's chart series.
struct datosGraficas {
    std::optional<QDateTime> fecha_inicio;
    std::optional<QDateTime> fecha_termino;
    std::optional<QString> cFecha_Inicio;
    std::optional<QString> cFecha_Termino;
    std::optional<double> valor_app;
    std::optional<double> valor_app_Escalado;
    std::optional<double> valor_tradicional;
    bool seleccionado = false;

    static datosGraficas fromJson(const ordered_json& json);
};
