/*
 * Declares the summary row record; fromJson fills every figure, from a JSON number or a numeric
 * text.
 */
#pragma once

#include "json_read.h"

// One row of the sales summary.
struct datos {
    std::optional<QString> concepto;
    std::optional<double> valor_app;
    std::optional<double> valor_tradicional;
    std::optional<double> valor_total;
    std::optional<double> porcentaje_app;
    std::optional<double> porcentaje_tradicional;

    static datos fromJson(const ordered_json& json);
};
