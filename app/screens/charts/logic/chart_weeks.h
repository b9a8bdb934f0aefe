// Calendar arithmetic and texts of the charts screen. Dates the screen builds
// are midnight UTC; weeks run from Sunday to Saturday.
#pragma once

#include "records/datosGraficasModel.h"

#include <QDateTime>

#include <memory>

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

// A value-axis label with its second scale ("500 mil  |  227.3 mil") while both
// lines show and escala > 1.1; otherwise the text as it is.
QString etiquetaEje(double valor, const QString& texto, bool verTradicional, bool verAplicacion, double escala);

} // namespace chart_weeks
