// The two screens' tables as they are exported and copied: the summary as the
// home screen shows it, and the weeks in the charts table's order.
#pragma once

#include "components/summary_rows.h"
#include "export_table.h"
#include "models/datosGraficasModel.h"
#include "models/datosModel.h"

#include <memory>

// "Concepto", "App", "% App", "Tradicional", "% Tradicional", "Total": one row
// per record row of the table, with the screen's texts and the full values;
// each value's spreadsheet format follows the row's pattern on screen.
ExportTable tablaResumen(const QList<datos>& listaDatos, const QList<FilaTabla>& filasTabla,
                         QList<QPair<QString, ExportCell>> filtros);

// "F. Inicio", "F. Termino", "Aplicación", "Tradicional": one row per week, in
// the given order, dates as dates and values as numbers.
ExportTable tablaSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas, QList<QPair<QString, ExportCell>> filtros);

// A date of the charts screen as its own cell: "d mmm yyyy" in a spreadsheet.
ExportCell celdaFecha(const QDateTime& fecha);
