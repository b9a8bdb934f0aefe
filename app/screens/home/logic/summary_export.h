// The summary as the home screen shows it, as it is exported and copied.
#pragma once

#include "export/export_table.h"
#include "home_state.h"
#include "summary_model.h"

// The heading of the summary's export and of its printed report: the filters
// as the screen names them ("Sucursal", "Vendedor", "Clientes", "Desde",
// "Hasta"), and while comparing "Comparar con", "Desde anterior" and "Hasta anterior".
QList<QPair<QString, ExportCell>> filtrosResumen(const HomeState& state);

// "Concepto", "App", "% App", "Tradicional", "% Tradicional", "Total": one row
// per record row of the table, with the screen's texts and the full values;
// each value's spreadsheet format follows the row's pattern on screen. Beside
// an earlier period's answer, also "App anterior", "Tradicional anterior",
// "Total anterior", the total's "Cambio" and both shares' change in points.
ExportTable tablaResumen(const SummaryModel& resumen, QList<QPair<QString, ExportCell>> filtros);

// What the summary's file is named after: "resumen", or while comparing both
// periods, "resumen 2026-12-01 a 2026-12-17 frente a 2026-11-01 a 2026-11-17",
// which date it without the day of the export.
QString asuntoResumen(const comparison::Period& periodo, const std::optional<comparison::Period>& anterior);
