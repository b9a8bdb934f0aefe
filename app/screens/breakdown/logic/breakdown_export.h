// A breakdown as it is exported, copied and printed: the table's columns but
// the bars, with the screen's texts and the full values; on paper the bars
// drawn after the table.
#pragma once

#include "breakdown_model.h"
#include "export/export_table.h"
#include "print/report.h"

// "Desglose de Venta por sucursal".
QString tituloDesglose(const BreakdownState& state);

ExportTable tablaDesglose(const BreakdownModel& modelo, QList<QPair<QString, ExportCell>> filtros);

report::Report informeDesglose(const BreakdownModel& modelo, const BreakdownState& state,
                               const QList<QPair<QString, QString>>& filtros, QColor encabezado);
