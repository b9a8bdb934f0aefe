// The sales summary as a printed report, one page wide, portrait.
#pragma once

#include "home_state.h"
#include "print/report.h"
#include "summary_model.h"

#include <QDateTime>

// "Resumen de ventas", the filters as the screen names them, "Actualizado a
// las HH:mm" when the figures arrived, then the table as on screen: its header
// on the accent, the rows' stripes and formats, the band before the sixth record,
// and "Cambio" while comparing.
report::Report informeResumen(const SummaryModel& resumen, const QList<QPair<QString, QString>>& filtros,
                              const QDateTime& actualizado, QColor encabezado);

// The summary that the home screen shows, under the heading of its export
// (filtrosResumen) and the time its figures arrived.
report::Report informeResumen(const HomeState& state, QColor encabezado);
