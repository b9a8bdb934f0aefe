// What the charts screen and its printed report draw, built once from the
// state: the weekly line chart and the chosen week's pie.
#pragma once

#include "chart/line_chart.h"
#include "chart/pie_chart.h"
#include "charts_state.h"

#include <QColor>

namespace chart_drawing {

// The chart's lines, in the order they are drawn: last year's under this year's.
enum Linea { TradicionalAnterior, AplicacionAnterior, Tradicional, Aplicacion };

struct Colores {
    QColor tradicional;
    QColor aplicacion;
};

// A value label: the compact number with the tables' decimal point ("2.5 mil"),
// and the second scale while the "Aplicación" line is stretched.
QString etiquetaValor(double valor, bool verTradicional, bool verAplicacion, double escala);

// The weeks in the chart's order, the lines shown and stretched as the state
// says, last year's dashed in the lighter tones with a gap wherever a week has
// none, the range in view, the chosen week bold, the week still running with
// open markers, the value labels and their caption. No trackball and no
// tooltips: those are the screen's.
chart::LineChart graficaSemanas(const ChartsState& state, Colores colores);

// The channel whose figures a line's tooltip shows: 0 "Tradicional", 1 "Aplicación".
int canalDeLinea(int linea);

// The chosen week's slices ("Tradicional", "Aplicación") labelled with their
// values, titled with the week's dates; the hint while no week is chosen.
chart::Pie pastelSemana(const ChartsState& state, Colores colores);

// The filters as every heading of the screen names them (its header, the
// printed report, the export, the saved picture): "Sucursal" and "Vendedor",
// and while the home screen filters by client, "Clientes" saying that the
// charts do not.
QList<QPair<QString, QString>> filtros(const ChartsState& state);
// "todos (las gráficas no se filtran por cliente)".
QString clientesNoFiltrados();

} // namespace chart_drawing
