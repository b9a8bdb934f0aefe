// The weeks as the charts screen exports and copies them, in its table's order.
#pragma once

#include "export/export_table.h"
#include "records/datosGraficasModel.h"

#include <functional>
#include <memory>
#include <optional>

// What last year's columns are made of.
struct AnioAnterior {
    // The week 52 weeks before a week, or none.
    std::function<const datosGraficas*(const datosGraficas&)> semana;
    // Both channels together (a concept that adds up), or each apart.
    bool sumaCanales = true;
    // A week still running: its change reads "en curso".
    std::function<bool(const datosGraficas&)> enCurso = [](const datosGraficas&) { return false; };
};

// "F. Inicio", "F. Término", "Aplicación", "Tradicional": one row per week, in
// the given order, dates as dates and values as numbers. Given anioAnterior,
// also last year's columns as the week table has them, the change a number
// formatted as it reads; both empty for a week with no earlier one.
ExportTable tablaSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas,
                         QList<QPair<QString, ExportCell>> filtros,
                         const std::optional<AnioAnterior>& anioAnterior = std::nullopt);

// A date of the charts screen as its own cell: "d mmm yyyy" in a spreadsheet.
ExportCell celdaFecha(const QDateTime& fecha);
