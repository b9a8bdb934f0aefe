// Calendar arithmetic and texts of the charts screen. Dates the screen builds
// are midnight UTC; weeks run from Sunday to Saturday.
#pragma once

#include "base/change_text.h"
#include "records/datosGraficasModel.h"

#include <QDateTime>
#include <QList>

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

// Whose figures a pair of the week table's last-year columns holds: a
// concept that adds up compares both channels together; any other (an
// average, a share, distinct clients) has no meaningful sum of its channels,
// so each channel is compared apart, in the table's own order.
enum class CanalAnterior { Ambos, Aplicacion, Tradicional };
const QList<CanalAnterior>& canalesAnteriores(bool sumaCanales);
// A week's figure for such a pair: one channel's value, or both added.
double valorCanal(const datosGraficas& semana, CanalAnterior canal);
// The pair's titles: "Año anterior" and "Cambio" for both channels together,
// "Aplicación año anterior" and "Cambio Aplicación" for one of them.
QString tituloAnterior(CanalAnterior canal);
QString tituloCambio(CanalAnterior canal);
// The same titles on two short lines, for the screen's narrow columns.
QString tituloAnteriorCorto(CanalAnterior canal);
QString tituloCambioCorto(CanalAnterior canal);

// One pair of cells: last year's figure and the change against it, which a
// week still running has none of ("en curso"): it would set part of a week
// against a whole one.
struct CifraAnterior {
    double valor;
    std::optional<change_text::Change> cambio;
    QString textoCambio() const;
};
// Nothing without an earlier week.
std::optional<CifraAnterior> cifraAnterior(const datosGraficas& semana, const datosGraficas* anterior,
                                           CanalAnterior canal, bool enCurso);

// Whether a week holds the day hoy: its figures go only up to today.
bool semanaEnCurso(const datosGraficas& semana, QDate hoy);
// "Semana en curso, hasta el jue 17".
QString avisoEnCurso(QDate hoy);

// A trackball tooltip's line for last year: "Año anterior 1,100 · ▲ 10.0 %"
// (the earlier value and the change to valor, "en curso" for a week still
// running), or "Sin año anterior".
QString tooltipAnioAnterior(double valor, std::optional<double> anterior, bool enCurso = false);
// Last year's figures in words, each channel with its change: "Año anterior:
// Tradicional 1,000.00, ▲ 20.0 %; Aplicación 80.00, ▲ 9.4 %", or "Sin año anterior".
QString cifrasAnioAnterior(const datosGraficas& semana, const datosGraficas* anterior, bool enCurso = false);

// A value-axis label with its second scale ("500 mil  |  227.3 mil") while both
// lines show and escala > 1.1; otherwise the text as it is.
QString etiquetaEje(double valor, const QString& texto, bool verTradicional, bool verAplicacion, double escala);

} // namespace chart_weeks
