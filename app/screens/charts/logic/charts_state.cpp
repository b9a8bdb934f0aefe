/*
 * Keeps the charts screen's weeks and everything chosen about them. Answers from the DataSource
 * come through consultaDatos and consultaAnioAnterior and are applied by aplicaRespuesta and
 * aplicaAnioAnterior. The weeks live once in semanas_ as shared pointers; ordenTabla_ and
 * ordenGrafica_ are two permutations of their indexes, so sorting moves no data and the axis
 * limits are positions in ordenGrafica_. Selection is a flag on the shared weeks, seen by both
 * views. A reload records the sort and the chosen week in recarga_, and aplicaRespuesta restores
 * them once the new weeks arrive.
 */
#include "charts_state.h"

#include "chart_weeks.h"
#include "records/concept_kind.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace chart_weeks;

namespace {

QList<qsizetype> identidad(qsizetype size)
{
    QList<qsizetype> orden(size);
    std::iota(orden.begin(), orden.end(), qsizetype(0));
    return orden;
}

// Whether the date fields match: each date is read in its own time zone.
bool mismoDia(const std::optional<QDateTime>& fecha, const QDateTime& otra)
{
    return fecha && fecha->date() == otra.date();
}

} // namespace

ChartsState::ChartsState(DataSource& fuente, ChartsRequest solicitud, QDateTime hoy, QObject* parent)
    : QObject(parent), fuente_(fuente), solicitud_(std::move(solicitud)), sumaCanales_(isSum(solicitud_.concepto)),
      hoy_(std::move(hoy))
{
    const QDate today = hoy_.date();
    hoyDia_ = today;
    // The query bounds are whole weeks: the fixed earliest date moved back to its Sunday and today
    // moved forward to its Saturday; the first range runs from the Sunday on or before two months
    // back (fechaUtc normalises a month of 0 or less) to that Saturday.
    fechaMinima_ = fechaUtc(2024, 1, 1);
    fechaMaxima_ = fechaUtc(today.year(), today.month(), today.day());
    QDateTime inicio = fechaUtc(today.year(), today.month() - 2, today.day());
    fechaMinima_ = aDomingo(fechaMinima_);
    inicio = aDomingo(inicio);
    fechaMaxima_ = aSabado(fechaMaxima_);
    rango_ = {inicio, fechaMaxima_};
    const QDate minima = fechaMinima_.date(), maxima = fechaMaxima_.date();
    // Both bounds are stored one day later, and consultaDatos and consultaAnioAnterior subtract
    // that day again, so the requests still start on the Sunday.
    fechaMinima_ = fechaUtc(minima.year(), minima.month(), minima.day() + 1);
    fechaMaxima_ = fechaUtc(maxima.year(), maxima.month(), maxima.day() + 1);
}

const QString& ChartsState::textoSucursales() const
{
    return solicitud_.textoSucursales.isEmpty() ? solicitud_.filtroSucursales : solicitud_.textoSucursales;
}

bool ChartsState::clientesFiltrados() const
{
    const QString filtro = solicitud_.filtroClientes.trimmed();
    return !filtro.isEmpty() && filtro != QLatin1String("%");
}

QList<ChartsState::Semana> ChartsState::listaGrafica() const
{
    QList<Semana> lista;
    lista.reserve(cuenta());
    for (qsizetype i : ordenGrafica_)
        lista.append(semanas_[i]);
    return lista;
}

QList<ChartsState::Semana> ChartsState::listaTabla() const
{
    QList<Semana> lista;
    lista.reserve(cuenta());
    for (qsizetype i : ordenTabla_)
        lista.append(semanas_[i]);
    return lista;
}

QList<ChartsState::Semana> ChartsState::listaTablaEnRango() const
{
    const QDate desde = rango_.first.date(), hasta = rango_.second.date();
    QList<Semana> lista;
    for (qsizetype i : ordenTabla_) {
        const auto& inicio = semanas_[i]->fecha_inicio;
        if (inicio && inicio->date() >= desde && inicio->date() <= hasta)
            lista.append(semanas_[i]);
    }
    return lista;
}

QPair<qsizetype, qsizetype> ChartsState::semanasEnVista() const
{
    const qsizetype ultima = std::max<qsizetype>(0, cuenta() - 1);
    // A negative or missing limit means the edge, and one past the end is clamped: with 10 weeks,
    // limits -1 and 15 give 0 to 9; with no weeks both ends are 0.
    const qsizetype desde = minimoEje_.value_or(-1) < 0 ? 0 : std::min(qsizetype(*minimoEje_), ultima);
    const qsizetype hasta = maximoEje_.value_or(-1) < 0 ? ultima : std::min(qsizetype(*maximoEje_), ultima);
    return {std::min(desde, hasta), std::max(desde, hasta)};
}

qsizetype ChartsState::indiceElegido() const
{
    for (qsizetype i = 0; i < ordenGrafica_.size(); ++i)
        if (semanaGrafica(i)->seleccionado)
            return i;
    return -1;
}

void ChartsState::consultaDatos()
{
    const QDate minima = fechaMinima_.date(), maxima = fechaMaxima_.date();
    // Undoes the constructor's one-day shift, so the request runs from the Sunday to the Saturday,
    // as yyyyMMdd.
    const QString inicio = fechaUtc(minima.year(), minima.month(), minima.day() - 1).date().toString(u"yyyyMMdd");
    const QString termino = fechaUtc(maxima.year(), maxima.month(), maxima.day() - 1).date().toString(u"yyyyMMdd");
    // The state is the context: an answer after it is gone is dropped unseen.
    const quint64 turno = consultas_.next();
    fuente_.getDatosGrafica(
        filtroSucursales(), filtroVendedores(), concepto(), inicio, termino, this,
        [this, turno](QList<datosGraficas> respuesta) {
            // Each request draws a new turn from consultas_, and its answer or failure is handled
            // only if consultas_ still accepts that turn.
            if (consultas_.accepts(turno))
                aplicaRespuesta(std::move(respuesta));
        },
        [this, turno](const BackendFailure& failure) {
            if (consultas_.accepts(turno, failure))
                emit fallo(failure);
        });
}

void ChartsState::consultaAnioAnterior()
{
    // 52 weeks back from the Sunday the main query starts on, to the day before it.
    const QDate primera = fechaMinima_.date().addDays(-1);
    const QString inicio = primera.addDays(-364).toString(u"yyyyMMdd");
    const QString termino = primera.addDays(-1).toString(u"yyyyMMdd");
    // Marked before the answer comes, so hiding and showing the lines again does not ask a second
    // time; consultasAnteriores_ keeps its turns apart from the main query's.
    anterioresPedidos_ = true;
    const quint64 turno = consultasAnteriores_.next();
    fuente_.getDatosGrafica(
        filtroSucursales(), filtroVendedores(), concepto(), inicio, termino, this,
        [this, turno](QList<datosGraficas> respuesta) {
            if (consultasAnteriores_.accepts(turno))
                aplicaAnioAnterior(std::move(respuesta));
        },
        [this, turno](const BackendFailure& failure) {
            if (consultasAnteriores_.accepts(turno, failure)) // asked again by a reload (F5), not by each toggle
                emit fallo(failure);
        });
}

void ChartsState::aplicaAnioAnterior(QList<datosGraficas> respuesta)
{
    anteriores_.clear();
    for (datosGraficas& semana : respuesta) {
        if (!semana.fecha_inicio)
            continue;
        const QDate inicio = semana.fecha_inicio->date();
        // Stretched with this year's "Aplicación" line, by this year's escala.
        semana.valor_app_Escalado = semana.valor_app.value_or(0) * escala_.value_or(0);
        if (!anteriores_.contains(inicio)) // a start given twice keeps its first week
            anteriores_.insert(inicio, std::move(semana));
    }
    emit anioAnteriorCambio();
}

void ChartsState::aplicaRespuesta(QList<datosGraficas> respuesta)
{
    QList<Semana> nuevas;
    nuevas.reserve(respuesta.size());
    for (datosGraficas& semana : respuesta)
        nuevas.append(std::make_shared<datosGraficas>(std::move(semana)));
    double factor = 0;
    try {
        // Computed before anything is replaced, so outside a reload a failed factor leaves the
        // previous weeks and orders untouched.
        factor = chart_weeks::escala(nuevas); // an empty answer stops here
    } catch (const std::exception&) {
        if (recarga_) { // a reload that found no weeks: the loading view, as at first
            recarga_.reset();
            semanas_.clear();
            ordenTabla_.clear();
            ordenGrafica_.clear();
            porInicio_.clear();
            ordenada_ = false;
            emit semanasCambiaron();
        }
        return;
    }
    semanas_ = std::move(nuevas);
    ordenTabla_ = identidad(semanas_.size());
    ordenGrafica_ = ordenTabla_;
    ordenada_ = false;
    porInicio_.clear();
    // Walking from the end inserts the earlier index last for a repeated start.
    for (qsizetype i = semanas_.size() - 1; i >= 0; --i) { // a start given twice finds its first week
        const Semana& semana = semanas_[i];
        semana->valor_app_Escalado = semana->valor_app.value_or(0) * factor;
        if (semana->fecha_inicio)
            porInicio_.insert(semana->fecha_inicio->date(), i);
    }
    escala_ = factor;
    // Last year's weeks may already be loaded; they are stretched again with the new factor.
    for (datosGraficas& anterior : anteriores_)
        anterior.valor_app_Escalado = anterior.valor_app.value_or(0) * factor;
    ajusta(true);

    if (recarga_) {
        const Vista vista = *recarga_;
        recarga_.reset();
        if (vista.ordenada) {
            // The same requests again give the same order: the first one is always ascending.
            const bool ascendente = ordenAscendente_;
            aplicaOrden(columnaOrden_, true);
            if (!ascendente)
                aplicaOrden(columnaOrden_, false);
        }
        // The new weeks carry no selection, so the old texts go; a week is chosen again only if
        // the recorded start date is found, the first match in table order.
        periodoSeleccionado_.clear();
        listaPastel_.clear();
        if (vista.semanaElegida) {
            for (qsizetype i : ordenTabla_) {
                if (semanas_[i]->fecha_inicio == vista.semanaElegida) {
                    elige(&semanas_[i]);
                    break;
                }
            }
        }
    }
    emit semanasCambiaron();
}

void ChartsState::ajusta(bool inicial)
{
    if (!inicial)
        rango_ = {aDomingo(rango_.first), aSabado(rango_.second)};
    minimoEje_ = -1;
    maximoEje_ = -1;
    for (qsizetype i = 0; i < ordenGrafica_.size(); ++i) {
        const datosGraficas& semana = *semanaGrafica(i);
        // Each limit is the first chart position whose start or end day matches the range, or
        // stays -1, the chart's own edge; a range ending on the Saturday of the week at position 4
        // gives maximoEje_ 4.
        if (*minimoEje_ < 0 && mismoDia(semana.fecha_inicio, rango_.first))
            minimoEje_ = double(i);
        if (*maximoEje_ < 0 && mismoDia(semana.fecha_termino, rango_.second))
            maximoEje_ = double(i);
    }
}

void ChartsState::ajustaLimites(bool inicial)
{
    ajusta(inicial);
    emit rangoCambio();
}

void ChartsState::rangoSemana()
{
    rango_ = {aDomingo(rango_.first), aSabado(rango_.second)};
    emit rangoCambio();
}

void ChartsState::cambiaRango(const QDateTime& inicio, const QDateTime& fin)
{
    rango_ = {inicio, fin};
    ajustaLimites(false);
}

void ChartsState::tocaLeyenda(int serie)
{
    if (serie == 0)
        verTradicional_ = !verTradicional_;
    else
        verAplicacion_ = !verAplicacion_;
    emit lineasCambiaron();
}

void ChartsState::tocaAnioAnterior()
{
    verAnioAnterior_ = !verAnioAnterior_;
    // Only the first showing after a load asks the source; the signal goes out at once, and
    // aplicaAnioAnterior sends it again when the answer is applied.
    if (verAnioAnterior_ && !anterioresPedidos_)
        consultaAnioAnterior();
    emit anioAnteriorCambio();
}

const datosGraficas* ChartsState::anioAnterior(const datosGraficas& semana) const
{
    // By date, not by position: the answer may lack a week in between.
    if (!semana.fecha_inicio)
        return nullptr;
    // 364 days is 52 weeks, so the earlier start falls on the same weekday. This year's weeks are
    // searched first, as the loaded range may already reach a year back; the pointer lasts only
    // until an answer replaces those containers.
    const QDate inicio = semana.fecha_inicio->date().addDays(-364);
    if (const auto found = porInicio_.constFind(inicio); found != porInicio_.cend())
        return semanas_[*found].get();
    const auto found = anteriores_.constFind(inicio);
    return found == anteriores_.cend() ? nullptr : &*found;
}

bool ChartsState::enCurso(const datosGraficas& semana) const
{
    return semanaEnCurso(semana, hoyDia_);
}

void ChartsState::elige(const Semana* semana)
{
    for (const Semana& s : semanas_)
        s->seleccionado = semana && s == *semana;
    listaPastel_.clear();
    periodoSeleccionado_.clear();
    if (!semana)
        return;
    const datosGraficas& elegida = **semana;
    periodoSeleccionado_ = elegida.fecha_inicio ? fechaFormat(*elegida.fecha_inicio) : QString();
    listaPastel_.append(datosGPastel(QStringLiteral("Tradicional"), elegida.valor_tradicional));
    listaPastel_.append(datosGPastel(QStringLiteral("Aplicación"), elegida.valor_app));
}

void ChartsState::muestraGraficaPastel(const Semana& semana)
{
    elige(&semana);
    emit seleccionCambio();
}

void ChartsState::tocaEtiqueta(double valor)
{
    // Truncated toward zero, so 3.7 picks the week at chart position 3; values outside the week
    // count are ignored.
    const double indice = std::trunc(valor);
    if (indice < 0 || indice >= double(cuenta()))
        return;
    muestraGraficaPastel(semanaGrafica(qsizetype(indice)));
}

void ChartsState::tocaFila(qsizetype fila)
{
    if (fila >= 0 && fila < cuenta())
        muestraGraficaPastel(semanaTabla(fila));
}

void ChartsState::mueveSemana(int paso)
{
    if (cuenta() == 0)
        return;
    const auto [desde, hasta] = semanasEnVista();
    const qsizetype elegida = indiceElegido();
    // With no week chosen (-1) or the chosen one outside the view, the step lands on the last week
    // in view. With the view 2 to 8 and week 8 chosen, +1 gives 9, past the edge, so nothing
    // changes; a step of 0 changes nothing either.
    const qsizetype destino = elegida < desde || elegida > hasta ? hasta : elegida + paso;
    if (destino < desde || destino > hasta || destino == elegida)
        return;
    muestraGraficaPastel(semanaGrafica(destino));
}

void ChartsState::aplicaOrden(int columna, bool ascendente)
{
    const auto clave = [this, columna](qsizetype i) {
        const datosGraficas& s = *semanas_[i];
        switch (columna) {
        case 2:
            return double(s.valor_app.value_or(0));
        case 3:
            return double(s.valor_tradicional.value_or(0));
        default:
            // Columns 2 and 3 sort by the "Aplicación" and "Tradicional" figures, any other by
            // start time in milliseconds, a missing start counting as 0.
            return double(s.fecha_inicio ? s.fecha_inicio->toMSecsSinceEpoch() : 0);
        }
    };
    columnaOrden_ = columna;
    ordenAscendente_ = ascendente;
    // Ties keep the table's previous order.
    std::stable_sort(ordenTabla_.begin(), ordenTabla_.end(),
                     [&](qsizetype a, qsizetype b) { return clave(a) < clave(b); });
    // Sorted ascending by key, then reversed when ascendente is set, so that flag puts the largest
    // key first.
    if (ascendente)
        std::reverse(ordenTabla_.begin(), ordenTabla_.end());
    if (!ordenada_) {
        // From the first sort on the chart shows the weeks by start date.
        std::stable_sort(ordenGrafica_.begin(), ordenGrafica_.end(), [this](qsizetype a, qsizetype b) {
            return semanas_[a]->fecha_inicio.value_or(QDateTime()) < semanas_[b]->fecha_inicio.value_or(QDateTime());
        });
        ordenada_ = true;
        ajusta(true); // the limits are indexes into the chart's order
    }
}

void ChartsState::ordena(int columna, bool ascendente)
{
    aplicaOrden(columna, ascendente);
    emit ordenCambio();
}

void ChartsState::recarga()
{
    Vista vista;
    vista.ordenada = ordenada_ && !semanas_.isEmpty();
    for (qsizetype i : ordenTabla_)
        if (semanas_[i]->seleccionado)
            vista.semanaElegida = semanas_[i]->fecha_inicio;
    recarga_ = vista;
    consultaDatos();
    // Cleared after the request so the flag belongs to this load: the last-year query is repeated
    // now if its lines show, otherwise on their next showing.
    anterioresPedidos_ = false;
    if (verAnioAnterior_)
        consultaAnioAnterior();
}
