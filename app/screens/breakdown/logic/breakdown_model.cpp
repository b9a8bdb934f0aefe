/*
 * Presents the rows of a BreakdownState as a sortable table, with a last "Suma" row when the
 * concept is a sum. orden_ maps each view row to a state row; reinicia rebuilds the column set and
 * the order when the row list or the concept changes, and alCambiarFila moves a single changed row
 * to its sorted place. Per-row figures come from valor and figures over every loaded row from
 * suma; cifra, texto, the tooltips, the spoken descriptions and the bars are all built on those
 * two. sort changes the ordering column and direction that antes compares by.
 */
#include "breakdown_model.h"

#include "base/formats.h"
#include "base/isolated_text.h"
#include "records/concept_kind.h"

#include <QCollator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Two decimals, for the channel percentage columns.
const QString kDecimales = QStringLiteral("#,###,###.##");
// One decimal, for a row's share of the total.
const QString kParticipacion = QStringLiteral("###,###.#");

using Columna = BreakdownModel::Columna;

// No figure gives an empty cell rather than a zero.
QString numero(const std::optional<double>& v, const QString& patron)
{
    return v ? formats::decimal(*v, patron) : QString();
}

bool esPorcentaje(Columna c)
{
    return c == Columna::porcentajeApp || c == Columna::porcentajeTradicional || c == Columna::participacion;
}

// A change as a number to sort by: "nuevo" above any percentage.
std::optional<double> cambioOrdenable(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    // A change needs both periods' figures.
    if (!ahora || !antes)
        return std::nullopt;
    // Previous zero: no change if the current is zero too, otherwise infinity, so that "nuevo"
    // sorts above any percentage.
    if (*antes == 0)
        return *ahora == 0 ? 0.0 : std::numeric_limits<double>::infinity();
    return change_text::percent(*ahora, *antes);
}

} // namespace

// Building the columns and the order at once means a view attached right after construction
// already sees them.
BreakdownModel::BreakdownModel(BreakdownState& state, Colores colores, QObject* parent)
    : QAbstractTableModel(parent), state_(state), colores_(std::move(colores))
{
    // A new row list or a new concept can change the columns, so both reset the model entirely.
    connect(&state_, &BreakdownState::filasCambiaron, this, &BreakdownModel::reinicia);
    connect(&state_, &BreakdownState::conceptoCambio, this, &BreakdownModel::reinicia);
    // A single row's figures arriving only moves that row.
    connect(&state_, &BreakdownState::filaCambio, this, &BreakdownModel::alCambiarFila);
    reinicia();
}

// The sum row needs a sum concept and at least one row to add up.
bool BreakdownModel::conSuma() const
{
    return isSum(state_.concepto()) && !orden_.isEmpty();
}

void BreakdownModel::reinicia()
{
    // The column list depends on the concept and on whether periods are compared, so it is rebuilt
    // inside a reset: name, the two channels with their percentages, total, share for sums,
    // previous total and change when comparing, and the bars always last.
    beginResetModel();
    columnas_
        = {Columna::nombre, Columna::app, Columna::porcentajeApp, Columna::tradicional, Columna::porcentajeTradicional,
           Columna::total};
    if (isSum(state_.concepto()))
        columnas_ << Columna::participacion;
    if (state_.comparando())
        columnas_ << Columna::totalAnterior << Columna::cambio;
    columnas_ << Columna::barra;
    // The order restarts as the state's own order and is stable-sorted by the current column and
    // direction, so ties keep the state's order.
    orden_.resize(state_.filas().size());
    std::iota(orden_.begin(), orden_.end(), 0);
    std::stable_sort(orden_.begin(), orden_.end(), [this](int a, int b) { return antes(a, b); });
    endResetModel();
}

void BreakdownModel::alCambiarFila(int fila)
{
    // fila is a state row; desde is its view row.
    const int desde = int(orden_.indexOf(fila));
    if (desde < 0)
        return;
    // Every other row is still in order, so the changed row's new place is found by a binary
    // search over the order without it.
    QList<int> resto = orden_;
    resto.removeAt(desde);
    const int hasta
        = int(std::lower_bound(resto.cbegin(), resto.cend(), fila, [this](int a, int b) { return antes(a, b); })
              - resto.cbegin());
    if (hasta != desde) {
        // Qt wants the destination counted before the move, so moving down needs one more: from
        // view row 2 to place 5, the destination passed is 6.
        beginMoveRows({}, desde, desde, {}, hasta > desde ? hasta + 1 : hasta);
        orden_.move(desde, hasta);
        endMoveRows();
    }
    // The row itself, and what every row's figures add up to.
    emit dataChanged(index(hasta, 0), index(hasta, columnCount() - 1));
    // Every row's share and the bars' common scale depend on all the rows' totals.
    cambianTodas(Columna::participacion);
    cambianTodas(Columna::barra); // the bars' common scale
    if (conSuma())
        emit dataChanged(index(rowCount() - 1, 0), index(rowCount() - 1, columnCount() - 1));
}

void BreakdownModel::cambianTodas(Columna c)
{
    // columna gives a negative number for a column not shown, e.g. the share when the concept is
    // not a sum; then nothing is signalled.
    const int column = columna(c);
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

// The ordering used by both stable_sort and lower_bound: rows not yet loaded compare equal to one
// another, so they stay below in the state's order.
bool BreakdownModel::antes(int a, int b) const
{
    // Rows in come first, whatever the direction; the others keep their order.
    const bool listaA = state_.estado(a) == BreakdownState::Estado::lista;
    const bool listaB = state_.estado(b) == BreakdownState::Estado::lista;
    if (listaA != listaB)
        return listaA;
    if (!listaA)
        return false;
    if (columnaOrden_ == Columna::nombre) {
        // Built once, with Spanish as used in Mexico, so accents and case sort as in that
        // language; names are trimmed before comparing.
        static const QCollator collator(QLocale(QLocale::Spanish, QLocale::Mexico));
        const int c
            = collator.compare(state_.filas()[a].entrada.nombre.trimmed(), state_.filas()[b].entrada.nombre.trimmed());
        return sentido_ == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    const std::optional<double> va = valor(a, columnaOrden_), vb = valor(b, columnaOrden_);
    // A missing figure goes below in either direction.
    if (va.has_value() != vb.has_value()) // a figure missing goes below the rest
        return va.has_value();
    // Equal figures are not ordered, so the stable sort keeps their earlier order.
    if (!va || *va == *vb)
        return false;
    return sentido_ == Qt::AscendingOrder ? *va < *vb : *va > *vb;
}

std::optional<double> BreakdownModel::valor(int fila, Columna c) const
{
    // Rows still loading or failed have no figures for sorting or showing.
    if (state_.estado(fila) != BreakdownState::Estado::lista)
        return std::nullopt;
    const datos* d = state_.cifras(fila);
    const datos* antes = state_.cifrasAnteriores(fila);
    switch (c) {
    case Columna::app:
        return d ? d->valor_app : std::nullopt;
    case Columna::porcentajeApp:
        return d ? d->porcentaje_app : std::nullopt;
    case Columna::tradicional:
        return d ? d->valor_tradicional : std::nullopt;
    case Columna::porcentajeTradicional:
        return d ? d->porcentaje_tradicional : std::nullopt;
    case Columna::total:
    // The bars are ranked by the total they draw.
    case Columna::barra:
        return d ? d->valor_total : std::nullopt;
    case Columna::participacion:
        return participacion(fila);
    case Columna::totalAnterior:
        return antes ? antes->valor_total : std::nullopt;
    case Columna::cambio:
        return cambioOrdenable(d ? d->valor_total : std::nullopt, antes ? antes->valor_total : std::nullopt);
    case Columna::nombre:
        break;
    }
    return std::nullopt;
}

// Adds one field, chosen by pointer to member, over every loaded row of the current or the
// previous period; with no row having the field the result is empty rather than zero.
std::optional<double> BreakdownModel::suma(std::optional<double> datos::*campo, bool anterior) const
{
    double total = 0;
    bool alguna = false;
    for (int i = 0; i < state_.filas().size(); ++i) {
        if (state_.estado(i) != BreakdownState::Estado::lista)
            continue;
        const datos* d = anterior ? state_.cifrasAnteriores(i) : state_.cifras(i);
        if (d && d->*campo) {
            total += *(d->*campo);
            alguna = true;
        }
    }
    return alguna ? std::optional(total) : std::nullopt;
}

// A row's total over the sum of every loaded row's total, times 100: 250 of 1000 gives 25. Only
// for sum concepts, and never when the sum is missing or zero; the sum is recomputed on each call.
std::optional<double> BreakdownModel::participacion(int fila) const
{
    const datos* d = state_.cifras(fila);
    const std::optional<double> total = suma(&datos::valor_total, false);
    if (!isSum(state_.concepto()) || !d || !d->valor_total || !total || *total == 0)
        return std::nullopt;
    return *d->valor_total / *total * 100;
}

// row and column are view positions; out of range gives no figure.
std::optional<double> BreakdownModel::cifra(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnas_.size())
        return std::nullopt;
    const Columna c = columnas_[column];
    const int fila = filaDe(row);
    if (fila >= 0)
        return valor(fila, c == Columna::barra ? Columna::total : c);
    // The sum: the channels' shares of its total, and its change.
    const auto total = suma(&datos::valor_total, false);
    // A channel's share of the sum row's total: an app sum of 300 out of 1200 gives 25.
    const auto parte = [&](const std::optional<double>& v) {
        return v && total && *total != 0 ? std::optional(*v / *total * 100) : std::nullopt;
    };
    switch (c) {
    case Columna::app:
        return suma(&datos::valor_app, false);
    case Columna::porcentajeApp:
        return parte(suma(&datos::valor_app, false));
    case Columna::tradicional:
        return suma(&datos::valor_tradicional, false);
    case Columna::porcentajeTradicional:
        return parte(suma(&datos::valor_tradicional, false));
    case Columna::total:
    case Columna::barra:
        return total;
    case Columna::participacion:
        // The sum row is the whole, 100 % when there is a total at all.
        return total ? std::optional(100.0) : std::nullopt;
    case Columna::totalAnterior:
        return suma(&datos::valor_total, true);
    case Columna::cambio:
        return cambioOrdenable(total, suma(&datos::valor_total, true));
    case Columna::nombre:
        break;
    }
    return std::nullopt;
}

QString BreakdownModel::patron(int column) const
{
    // A column out of range is treated as the name, which takes the concept's own pattern from the
    // state.
    const Columna c = column >= 0 && column < columnas_.size() ? columnas_[column] : Columna::nombre;
    return c == Columna::participacion ? kParticipacion : esPorcentaje(c) ? kDecimales : state_.patron();
}

QString BreakdownModel::texto(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnas_.size())
        return {};
    const Columna c = columnas_[column];
    const int fila = filaDe(row);
    if (c == Columna::nombre)
        return fila < 0 ? QStringLiteral("Suma") : isolated(state_.filas()[fila].entrada.nombre.trimmed());
    if (fila >= 0) {
        // A row still loading shows "…" and a failed one "Sin datos", both only under the total;
        // the other cells stay empty.
        switch (state_.estado(fila)) {
        case BreakdownState::Estado::esperando:
            return c == Columna::total ? QStringLiteral("…") : QString();
        case BreakdownState::Estado::fallida:
            return c == Columna::total ? QStringLiteral("Sin datos") : QString();
        case BreakdownState::Estado::lista:
            break;
        }
    }
    // The change text is made from the total and the previous total, for the sum row as for the
    // others.
    if (c == Columna::cambio) {
        const int antes = columna(Columna::totalAnterior);
        const auto ahora = cifra(row, columna(Columna::total)), previo = cifra(row, antes);
        return ahora && previo ? change_text::change(*ahora, *previo).text : QString();
    }
    return numero(cifra(row, column), patron(column));
}

QString BreakdownModel::ayuda(int row, int column) const
{
    const int fila = filaDe(row);
    // A failed row explains why in every column.
    if (fila >= 0 && state_.estado(fila) == BreakdownState::Estado::fallida)
        return QStringLiteral("Sin datos: ") + state_.filas()[fila].falla;
    if (!state_.comparando() || column < 0 || column >= columnas_.size())
        return {};
    const Columna c = columnas_[column];
    // The comparison is explained only over the total and the change.
    if (c != Columna::total && c != Columna::cambio)
        return {};
    const QString antes = texto(row, columna(Columna::totalAnterior));
    if (antes.isEmpty())
        return {};
    // "Periodo anterior: 1,234" over "Cambio: sube 12.3 %".
    const QString cambio = change_text::spoken(texto(row, columna(Columna::cambio)));
    return state_.solicitud().nombreAnterior + QStringLiteral(": ") + antes
        + (cambio.isEmpty() ? QString() : QStringLiteral("\nCambio: ") + cambio);
}

QString BreakdownModel::descripcion(int row) const
{
    const int fila = filaDe(row);
    const QString nombre = texto(row, columna(Columna::nombre));
    if (fila >= 0 && state_.estado(fila) == BreakdownState::Estado::esperando)
        return nombre + QStringLiteral(": cargando");
    if (fila >= 0 && state_.estado(fila) == BreakdownState::Estado::fallida)
        return nombre + QStringLiteral(": sin datos");
    // The sum row speaks the total of every loaded row.
    const std::optional<double> total = fila >= 0 ? valor(fila, Columna::total) : suma(&datos::valor_total, false);
    if (!total)
        return nombre + QStringLiteral(": sin datos");
    QString dicho = nombre + QStringLiteral(": ") + formats::compactLong(*total, "es_MX");
    if (fila >= 0)
        if (const auto parte = participacion(fila))
            dicho += QStringLiteral(", ") + formats::decimal(*parte, kParticipacion) + QStringLiteral(" % del total");
    if (state_.comparando()) {
        const QString cambio = change_text::spoken(texto(row, columna(Columna::cambio)));
        if (!cambio.isEmpty())
            dicho += QStringLiteral(", ") + cambio;
    }
    return dicho;
}

// Read from the arrow that begins the change text, so the trend always agrees with what is shown.
change_text::Trend BreakdownModel::tendencia(int row) const
{
    const QString cambio = texto(row, columna(Columna::cambio));
    if (cambio.startsWith(u'▲'))
        return change_text::Trend::up;
    if (cambio.startsWith(u'▼'))
        return change_text::Trend::down;
    return cambio == QLatin1String("nuevo") ? change_text::Trend::nuevo : change_text::Trend::same;
}

chart::Bar BreakdownModel::barra(int row) const
{
    chart::Bar bar;
    const int fila = filaDe(row);
    bar.name = texto(row, columna(Columna::nombre));
    bar.description = descripcion(row);
    // The sum row and rows not loaded get a bar with a name and a description but no segments.
    if (fila < 0 || state_.estado(fila) != BreakdownState::Estado::lista)
        return bar;
    const datos* d = state_.cifras(fila);
    if (!d)
        return bar;
    // Sum concepts stack app then tradicional; a missing part counts as zero.
    if (isSum(state_.concepto()))
        bar.segments
            = {{d->valor_app.value_or(0), colores_.app}, {d->valor_tradicional.value_or(0), colores_.tradicional}};
    else
        bar.segments = {{d->valor_total.value_or(0), colores_.total}};
    if (state_.comparando())
        if (const datos* antes = state_.cifrasAnteriores(fila))
            bar.outline = antes->valor_total;
    bar.valueText = texto(row, columna(Columna::total));
    return bar;
}

chart::BarChart BreakdownModel::barras() const
{
    chart::BarChart chart;
    chart.outlineColor = colores_.anterior;
    chart.hint = QStringLiteral("Sin datos");
    // orden_ leaves out the sum row, so it has no bar; the bars follow the view's order.
    for (int row = 0; row < orden_.size(); ++row)
        chart.bars << barra(row);
    return chart;
}

// The longest bar over every row, counting the stacked channels with negative parts as zero and
// the previous totals: app 300 with tradicional -50 gives 300.
double BreakdownModel::escalaBarras() const
{
    // As chart::largest would find it, without making every bar's texts.
    const bool canales = isSum(state_.concepto());
    double most = 0;
    for (int fila = 0; fila < state_.filas().size(); ++fila) {
        const double largo = canales ? std::max(0.0, valor(fila, Columna::app).value_or(0))
                + std::max(0.0, valor(fila, Columna::tradicional).value_or(0))
                                     : valor(fila, Columna::total).value_or(0);
        most = std::max({most, largo, valor(fila, Columna::totalAnterior).value_or(0)});
    }
    return most;
}

QString BreakdownModel::encabezado(int column) const
{
    if (column < 0 || column >= columnas_.size())
        return {};
    switch (columnas_[column]) {
    case Columna::nombre:
        return state_.por() == BreakdownState::Por::vendedor ? QStringLiteral("Vendedor") : QStringLiteral("Sucursal");
    case Columna::app:
        return QStringLiteral("App");
    case Columna::porcentajeApp:
    case Columna::porcentajeTradicional:
        return QStringLiteral("%");
    case Columna::tradicional:
        return QStringLiteral("Tradicional");
    case Columna::total:
        return QStringLiteral("Total");
    case Columna::participacion:
        return QStringLiteral("% total");
    case Columna::totalAnterior:
        return QStringLiteral("Anterior");
    case Columna::cambio:
        return QStringLiteral("Cambio");
    case Columna::barra:
        return QString(); // the bars speak for themselves
    }
    return {};
}

// The spelled-out headers, for reading aloud, tooltips and exports; the rest are the same as
// shown.
QString BreakdownModel::encabezadoLeido(int column) const
{
    if (column < 0 || column >= columnas_.size())
        return {};
    switch (columnas_[column]) {
    case Columna::porcentajeApp:
        return QStringLiteral("% App");
    case Columna::porcentajeTradicional:
        return QStringLiteral("% Tradicional");
    case Columna::participacion:
        return QStringLiteral("% del total");
    case Columna::totalAnterior:
        return QStringLiteral("Total anterior");
    case Columna::barra:
        return QStringLiteral("Barra del total");
    default:
        return encabezado(column);
    }
}

int BreakdownModel::rowCount(const QModelIndex& parent) const
{
    // One more row for the sum when there is one.
    return parent.isValid() ? 0 : int(orden_.size()) + (conSuma() ? 1 : 0);
}

int BreakdownModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnas_.size());
}

QVariant BreakdownModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row(), column = index.column();
    const Columna c = columnas_[column];
    switch (role) {
    case Qt::DisplayRole:
        return texto(row, column);
    case Qt::AccessibleTextRole:
        if (c == Columna::barra)
            return descripcion(row);
        if (c == Columna::cambio)
            return change_text::spoken(texto(row, column));
        return texto(row, column);
    case Qt::ToolTipRole:
        if (c == Columna::barra)
            return descripcion(row);
        return ayuda(row, column);
    case Qt::AccessibleDescriptionRole:
        return ayuda(row, column);
    case Qt::TextAlignmentRole:
        return c == Columna::nombre ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    // SumaRol marks the sum row; TendenciaRol is given only in the change column, as an int of the
    // trend.
    case SumaRol:
        return filaDe(row) < 0;
    case TendenciaRol:
        return c == Columna::cambio ? QVariant(int(tendencia(row))) : QVariant();
    default:
        return {};
    }
}

QVariant BreakdownModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Column 0 is always the name.
    if (orientation == Qt::Vertical) // each row is headed by its name
        return (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && section >= 0 && section < rowCount()
            ? QVariant(texto(section, 0))
            : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return encabezado(section);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return encabezadoLeido(section);
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}

void BreakdownModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnas_.size())
        return;
    // Persistent indexes are remembered by state row before reordering and put back after; the sum
    // row, with no state row, goes back to the end.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    QList<int> filasAntes;
    for (const QModelIndex& i : antes)
        filasAntes << filaDe(i.row());
    // Kept, so later resets and moved rows stay in this order.
    columnaOrden_ = columnas_[column];
    sentido_ = order;
    std::stable_sort(orden_.begin(), orden_.end(), [this](int a, int b) { return this->antes(a, b); });
    QModelIndexList despues;
    for (qsizetype i = 0; i < antes.size(); ++i) {
        const int fila = filasAntes[i];
        const int row = fila < 0 ? int(orden_.size()) : int(orden_.indexOf(fila));
        despues << index(row, antes[i].column());
    }
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
