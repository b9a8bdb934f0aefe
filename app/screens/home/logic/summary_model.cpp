/*
 * Holds the summary records and, while comparing, the earlier period's answer, and serves them to
 * Qt views as a table of six columns, or seven with the change. muestra replaces both lists in one
 * reset and pairs each record with its earlier namesake by trimmed concept: short lists at once,
 * long ones on a worker thread. Until that pairing lands, every earlier figure reads as missing,
 * so the cells and help texts show nothing of the comparison. The export reads the same texts, so
 * the screen and the file agree.
 */
#include "summary_model.h"

#include "base/formats.h"
#include "base/isolated_text.h"

#include <QFutureWatcher>
#include <QHash>
#include <QStringView>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace {

const QString kDecimales = QStringLiteral("#,###,###.##");

// Each figure column's field of the record.
constexpr std::array<std::optional<double> datos::*, 6> kCampos = {nullptr,
                                                                   &datos::valor_app,
                                                                   &datos::porcentaje_app,
                                                                   &datos::valor_tradicional,
                                                                   &datos::porcentaje_tradicional,
                                                                   &datos::valor_total};

bool esPorcentaje(int column)
{
    return column == SummaryModel::porcentajeApp || column == SummaryModel::porcentajeTradicional;
}

QString numero(const std::optional<double>& v, const QString& patron)
{
    return v ? formats::decimal(*v, patron) : QString();
}

// Empty when either figure is missing; the callers turn that into a blank cell or a dash.
QString cambioDe(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    return ahora && antes ? comparison::change(*ahora, *antes).text : QString();
}

// The help texts are read out: the arrows in words.
QString cambioDicho(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    return change_text::spoken(cambioDe(ahora, antes));
}

QString puntos(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    return ahora && antes ? comparison::pointsChange(*ahora, *antes) : QString();
}

// A missing figure or change reads "—".
QString oGuion(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// Every record without a concept gives an empty view. The view points into the record's own
// string, so it is valid only while that record lives.
QStringView conceptoRecortado(const datos& d)
{
    return d.concepto ? QStringView(*d.concepto).trimmed() : QStringView();
}

} // namespace

// For each current record, gives the index of the first earlier record with the same trimmed
// concept, or -1. Example: earlier "Ventas", "Cobros", " Ventas" map Ventas to 0 and Cobros to 1,
// so current "Cobros", "Otros" give 1 and -1. Both lists must outlive the call, because the hash
// keys are views into them.
QList<qint32> emparejaConceptos(const QList<datos>& actuales, const QList<datos>& anteriores)
{
    // Views into the answers' own texts: nothing is copied, however long they are.
    QHash<QStringView, qint32> indice;
    indice.reserve(anteriores.size());
    for (qint32 i = qint32(anteriores.size()) - 1; i >= 0; --i) // backwards, so that the first of a concept stays
        indice.insert(conceptoRecortado(anteriores[i]), i);
    QList<qint32> emparejados;
    emparejados.reserve(actuales.size());
    for (const datos& d : actuales)
        emparejados.append(indice.value(conceptoRecortado(d), -1));
    return emparejados;
}

SummaryModel::SummaryModel(QColor colorFilaPar, QColor colorFilaImpar, QObject* parent)
    : QAbstractTableModel(parent), colorFilaPar_(colorFilaPar), colorFilaImpar_(colorFilaImpar)
{
}

void SummaryModel::muestra(QList<datos> actuales, std::optional<Comparado> comparado)
{
    // A pairing still running from an earlier call belongs to lists that are now gone; cutting its
    // connection keeps its result off the new rows.
    if (emparejo_)
        emparejo_->disconnect(this); // its answer is gone
    // A reset rather than row signals, because the column count also changes when comparing starts
    // or stops.
    beginResetModel();
    actuales_ = std::move(actuales);
    comparado_ = std::move(comparado);
    emparejados_.clear();
    sinRespuesta_ = false;
    // Short lists are paired here, inside the reset, so the view never sees them unpaired. Past
    // kEmparejaAlInstante records in all, the work goes to a thread, and cifraAnterior answers
    // nothing until it is done.
    emparejando_ = comparado_ && actuales_.size() + comparado_->anteriores.size() > kEmparejaAlInstante;
    if (comparado_ && !emparejando_)
        emparejados_ = emparejaConceptos(actuales_, comparado_->anteriores);
    endResetModel();
    if (!emparejando_)
        return;

    // The lists are shared with the worker, never copied: both sides only read them.
    auto* watcher = new QFutureWatcher<QList<qint32>>(this);
    emparejo_ = watcher;
    // deleteLater is deferred, so the watcher still exists when terminaEmparejamiento reads its
    // result on the same finished signal.
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    connect(watcher, &QFutureWatcherBase::finished, this, &SummaryModel::terminaEmparejamiento);
    watcher->setFuture(QtConcurrent::run(emparejaConceptos, actuales_, comparado_->anteriores));
}

void SummaryModel::terminaEmparejamiento()
{
    // Ignores a finish that arrives after the pairing was already applied or its watcher is gone.
    if (!emparejando_ || !emparejo_)
        return;
    emparejo_->disconnect(this);
    emparejo_->waitForFinished();
    aplicaEmparejados(emparejo_->result());
}

void SummaryModel::aplicaEmparejados(QList<qint32> indices)
{
    emparejados_ = std::move(indices);
    emparejando_ = false;
    // With no rows, rowCount() - 1 would be -1 and the index invalid. The change spans every
    // figure column, since each one gains its earlier value and help text.
    if (!actuales_.isEmpty())
        emit dataChanged(index(0, app), index(rowCount() - 1, columnCount() - 1));
}

const QString& SummaryModel::nombreAnterior() const
{
    // A static empty string, so the returned reference stays valid when nothing is compared.
    static const QString ninguno;
    return comparado_ ? comparado_->nombre : ninguno;
}

const datos* SummaryModel::anterior(int row) const
{
    // Rows past the pairing, and every row before it lands, fall back to -1 and so to no earlier
    // record.
    const qint32 i = emparejados_.value(row, -1);
    return i >= 0 ? &comparado_->anteriores[i] : nullptr;
}

std::optional<double> SummaryModel::cifraAnterior(int row, std::optional<double> datos::*campo) const
{
    if (!comparado_ || emparejando_)
        return std::nullopt;
    const datos* antes = anterior(row);
    // A concept absent from the earlier answer counts as 0 before, so its change can still be
    // told, as from 0 to 500; nullopt means only "not comparing" or "not paired yet".
    return antes ? antes->*campo : std::optional<double>(0.0);
}

QString SummaryModel::texto(int row, int column) const
{
    if (row < 0 || row >= registros())
        return {};
    const datos& d = actuales_[row];
    switch (column) {
    // The concept is shown beside other text: in its button's name, on a line of copied text.
    case concepto:
        return isolated(conceptoRecortado(d).toString());
    case cambio:
        // The change column shows only the total's change; the channels' changes appear in its
        // help text.
        return comparando() ? cambioDe(d.valor_total, cifraAnterior(row, &datos::valor_total)) : QString();
    default:
        // Only figure columns 1 to 5 index kCampos here; column 0's null entry is never read,
        // since the concept has its own case.
        if (column < 0 || column > total)
            return {};
        return numero(d.*kCampos[column], esPorcentaje(column) ? kDecimales : patronValor(row));
    }
}

QString SummaryModel::ayuda(int row, int column) const
{
    // Help is given only for the figure and change columns of a paired comparison.
    if (!comparando() || emparejando_ || row < 0 || row >= registros() || column <= concepto || column > cambio)
        return {};
    const datos& d = actuales_[row];
    const QString& nombre = comparado_->nombre;
    const QString patron = patronValor(row);
    const auto antes = [&](std::optional<double> datos::*campo) { return cifraAnterior(row, campo); };
    if (column == cambio) // it sums the row up: the total before, and both channels' moves
        return QStringLiteral("Total del ") + nombre.toLower() + QStringLiteral(": ")
            + oGuion(numero(antes(&datos::valor_total), patron)) + QStringLiteral("\nApp: ")
            + oGuion(cambioDicho(d.valor_app, antes(&datos::valor_app))) + QStringLiteral("\nTradicional: ")
            + oGuion(cambioDicho(d.valor_tradicional, antes(&datos::valor_tradicional)));
    const auto campo = kCampos[column];
    // A share's change is given in points, since both shares are already percentages; every other
    // figure's change is spoken as a percent.
    const bool porcentaje = esPorcentaje(column);
    // "Periodo anterior: 1,234" over "Cambio: sube 12.3 %".
    return nombre + QStringLiteral(": ") + oGuion(numero(antes(campo), porcentaje ? kDecimales : patron))
        + QStringLiteral("\nCambio: ")
        + oGuion(porcentaje ? puntos(d.*campo, antes(campo)) : cambioDicho(d.*campo, antes(campo)));
}

comparison::Trend SummaryModel::tendencia(int row) const
{
    const std::optional<double> ahora = row >= 0 && row < registros() ? actuales_[row].valor_total : std::nullopt;
    const std::optional<double> antes = cifraAnterior(row, &datos::valor_total);
    return ahora && antes ? comparison::change(*ahora, *antes).trend : comparison::Trend::same;
}

QString SummaryModel::encabezado(int column) const
{
    static const std::array<QString, 7> kTextos
        = {QString(),           QStringLiteral("App"),   QStringLiteral("%"),     QStringLiteral("Tradicional"),
           QStringLiteral("%"), QStringLiteral("Total"), QStringLiteral("Cambio")};
    return column >= 0 && column < columnCount() ? kTextos[column] : QString();
}

QString SummaryModel::encabezadoLeido(int column)
{
    // The visible header leaves the concept's column empty and names both shares "%".
    static const std::array<QString, 7> kTextos
        = {QStringLiteral("Concepto"),    QStringLiteral("App"),           QStringLiteral("% App"),
           QStringLiteral("Tradicional"), QStringLiteral("% Tradicional"), QStringLiteral("Total"),
           QStringLiteral("Cambio")};
    // Static, so it is bounded by its array and not by columnCount: it names "Cambio" even when no
    // comparison is shown.
    return column >= 0 && column < int(kTextos.size()) ? kTextos[column] : QString();
}

int SummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : registros();
}

int SummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : comparando() ? 7 : 6;
}

QVariant SummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= registros() || index.column() >= columnCount())
        return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return texto(row, column);
    case Qt::AccessibleTextRole:
        if (column == cambio) // the arrows in words
            return change_text::spoken(texto(row, column));
        return texto(row, column);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return ayuda(row, column);
    case Qt::BackgroundRole:
        return fondo(row);
    case Qt::TextAlignmentRole:
        return column == concepto ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    case SeparadorAntesRol:
        // True only on the row at index 5, in every column.
        return row == 5;
    case TendenciaRol:
        // The trend goes out as the int of comparison::Trend, and only in the change column.
        return column == cambio ? QVariant(int(tendencia(row))) : QVariant();
    default:
        return {};
    }
}

QVariant SummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) // each row is headed by its concept
        return (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && section >= 0 && section < registros()
            ? QVariant(texto(section, concepto))
            : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return encabezado(section);
    case Qt::AccessibleTextRole:
        // Screen readers hear the full names, such as "% App", where the visible header shows only
        // "%".
        return encabezadoLeido(section);
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}
