// The weeks as the charts screen exports and copies them, in its table's order.
#pragma once

#include "export/export_table.h"
#include "records/datosGraficasModel.h"

#include <memory>

// "F. Inicio", "F. Término", "Aplicación", "Tradicional": one row per week, in
// the given order, dates as dates and values as numbers.
ExportTable tablaSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas, QList<QPair<QString, ExportCell>> filtros);

// A date of the charts screen as its own cell: "d mmm yyyy" in a spreadsheet.
ExportCell celdaFecha(const QDateTime& fecha);
