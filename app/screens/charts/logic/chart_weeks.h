// Calendar arithmetic and texts of the charts screen. Dates the screen builds
// are midnight UTC; weeks run from Sunday to Saturday.
#pragma once

#include "base/change_text.h"
#include "records/datosGraficasModel.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace chart_weeks {

// The UTC date (year, month, day), out-of-range months and days normalised:
// day 0 is the last day of the previous month, month 0 December before.
QDateTime fechaUtc(int year, int month, int day);

// A date that is not a Sunday becomes the UTC date of the Sunday before it
// (read in its own time zone); a Sunday keeps its value.
QDateTime aDomingo(const QDateTime& fecha);
// Forward to the Saturday of its week; a Sunday goes to the Saturday after it.
QDateTime aSabado(const QDateTime& fecha);

// "d MMM yy" in Spanish, first letter upper-cased, the first "." removed.
QString fechaFormat(const QDateTime& fecha);

// The factor that brings the "Aplicación" values to the "Tradicional" scale:
// largest valor_tradicional / largest valor_app, or 0 when either is 0.
// Throws std::invalid_argument for an empty list.
double escala(const QList<std::shared_ptr<datosGraficas>>& semanas);

// The "Aplicación" line's value: stretched while both lines show and escala > 1.1.
double valorAplicacion(const datosGraficas& semana, bool verTradicional, double escala);

// Whether the "Aplicación" line is drawn on the "Tradicional" scale with the
// second scale on the value axis: both lines shown and escala above 1.1.
bool lineaEstirada(bool verTradicional, bool verAplicacion, double escala);

// The "Aplicación" legend item: "Aplicación (escala ×2.2)" while the line is
// stretched, "Aplicación" otherwise.
QString leyendaAplicacion(bool verTradicional, bool verAplicacion, double escala);

// "Del 7 ene 24 al 13 ene 24": the dates of a chosen week, short enough for the pie's width.
QString fechasSemana(const datosGraficas& semana);
// "Semana del 7 ene 24: Tradicional 1,200.00; Aplicación 87.50": a week's figures in words.
QString cifrasSemana(const datosGraficas& semana);

// What the table's "Año anterior" and "Cambio" show: both channels of the
// earlier week together, and the change of the week's own two against them;
// nothing without an earlier week.
struct TotalAnterior {
    double total;
    change_text::Change cambio;
};
std::optional<TotalAnterior> totalAnterior(const datosGraficas& semana, const datosGraficas* anterior);
// A trackball tooltip's line for last year: "Año anterior 1,100 · ▲ 10.0 %"
// (the earlier value and the change to valor), or "Sin año anterior".
QString tooltipAnioAnterior(double valor, std::optional<double> anterior);
// Last year's figures in words, each channel with its change: "Año anterior:
// Tradicional 1,000.00, ▲ 20.0 %; Aplicación 80.00, ▲ 9.4 %", or "Sin año anterior".
QString cifrasAnioAnterior(const datosGraficas& semana, const datosGraficas* anterior);

// A value-axis label with its second scale ("500 mil  |  227.3 mil") while both
// lines show and escala > 1.1; otherwise the text as it is.
QString etiquetaEje(double valor, const QString& texto, bool verTradicional, bool verAplicacion, double escala);

} // namespace chart_weeks
