// The charts screen as a printed report, landscape.
#pragma once

#include "chart/line_chart.h"
#include "charts_state.h"
#include "print/report.h"
#include "weeks_export.h"

#include <QColor>

// The weeks of the range in view (the chart's visible categories), in the table's order.
QList<ChartsState::Semana> semanasVisibles(const ChartsState& state);

// The printed report's line chart: the screen's, its lines apart on a
// black-and-white page too, laid out with fuenteGraficaImpresa.
chart::LineChart graficaImpresa(const ChartsState& state, QColor tradicional, QColor aplicacion);
QFont fuenteGraficaImpresa();
// The chart with its legend over it, in area.
void paintGraficaImpresa(QPainter& painter, const QRectF& area, const chart::LineChart& grafica);

// Last year's weeks for the week table's export and its printed copy while
// "Año anterior" is on; none while it is off.
std::optional<AnioAnterior> anioAnteriorDeTabla(const ChartsState& state);

// The heading of the weeks' export: "Concepto", "Sucursal" (the home screen's
// branch names, the filter's codes while those are empty), "Vendedor", and the
// range in view, "Desde" and "Hasta". The printed report heads with the same texts.
QList<QPair<QString, ExportCell>> encabezadoGraficas(const ChartsState& state);

// The concept, the filters and the range in view as the heading; the line
// chart of the range with its legend and axis labels, beside it the pie of the
// chosen week under its dates; then the week table of the range, in the
// table's order, the chosen week in semi-bold.
report::Report informeGraficas(const ChartsState& state, QColor tradicional, QColor aplicacion);
