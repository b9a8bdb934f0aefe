// The weeks as the charts screen exports and copies them, in its table's order.
#pragma once

#include "export/export_table.h"
#include "records/datosGraficasModel.h"

#include <functional>
#include <memory>

// The week 52 weeks before a week, or none.
using AnioAnterior = std::function<const datosGraficas*(const datosGraficas&)>;

// "F. Inicio", "F. Término", "Aplicación", "Tradicional": one row per week, in
// the given order, dates as dates and values as numbers. Given anioAnterior,
// also "Año anterior" (both channels of the earlier week) and "Cambio", both
// empty for a week with no earlier one.
ExportTable tablaSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas, QList<QPair<QString, ExportCell>> filtros,
                         const AnioAnterior& anioAnterior = {});

// A date of the charts screen as its own cell: "d mmm yyyy" in a spreadsheet.
ExportCell celdaFecha(const QDateTime& fecha);
