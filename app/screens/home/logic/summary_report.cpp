/*
 * Builds the printed sales summary from the same SummaryModel the screen shows: a title, the
 * filter pairs, the update time if there is one, then a table. The table's header, stripes, cell
 * texts and the band before the sixth record all come from the model's own accessors. The
 * HomeState overload only gathers the filters' shown texts and the arrival time, then hands them
 * to the first overload.
 */
#include "summary_report.h"

#include "summary_export.h"

namespace {

// The screen's column shares and sizes, and those with "Cambio".
const QList<double> kShares = {27, 17, 11, 17, 11, 17};
// Both lists add up to 100. The seven-column list narrows the figure columns to make room for
// "Cambio" and keeps the concept column at 27.
const QList<double> kSharesComparando = {27, 15, 9, 15, 9, 14, 11};
constexpr int kCellSize = 16;

} // namespace

report::Report informeResumen(const SummaryModel& resumen, const QList<QPair<QString, QString>>& filtros,
                              const QDateTime& actualizado, QColor encabezado)
{
    report::Report informe;
    informe.title = QStringLiteral("Resumen de ventas");
    informe.orientation = QPageLayout::Portrait;
    informe.blocks << report::Text{informe.title, {23, QFont::Bold, false}};
    informe.blocks << report::Fields{filtros, {13, QFont::Normal, false}};
    // The time is shown in local time as hours and minutes, and only when it is valid.
    if (actualizado.isValid())
        informe.blocks << report::Text{
            QStringLiteral("Actualizado a las %1").arg(actualizado.toLocalTime().toString(QStringLiteral("HH:mm"))),
            {12, QFont::Normal, true}};

    // A model that never had an answer gives a report that holds only the heading blocks.
    if (resumen.sinRespuesta()) // no answer yet: no table
        return informe;
    report::Table tabla;
    const int columnas = resumen.columnCount();
    // columnCount is seven only while comparing, so any count above six picks the seven shares.
    tabla.shares = columnas > 6 ? kSharesComparando : kShares;
    tabla.minimumRowHeight = 34;
    tabla.bandHeight = 20;
    const report::TextStyle cifra{kCellSize, QFont::Normal, false};
    const report::TextStyle concepto{kCellSize, QFont::Bold, false};
    // The concept's header cell gets an invalid colour, so only the figures' headers sit on the
    // accent.
    for (int c = 0; c < columnas; ++c)
        tabla.header << report::Cell{
            resumen.encabezado(c), Qt::AlignCenter, {kCellSize, QFont::Bold, true}, c > 0 ? encabezado : QColor()};
    // The extra row is room for the band, which appears only when there is a sixth record.
    tabla.rows.reserve(resumen.registros() + 1);
    for (int i = 0; i < resumen.registros(); ++i) {
        // With eight records, for example, the rows hold records 0 to 4, then an empty Row, then
        // records 5 to 7, which makes nine rows.
        if (i == 5) // the band before the sixth record
            tabla.rows << report::Table::Row{};
        report::Table::Row row{{}, resumen.fondo(i)};
        row.cells.reserve(columnas);
        row.cells << report::Cell{
            resumen.texto(i, SummaryModel::concepto), Qt::AlignLeft | Qt::AlignVCenter, concepto, {}};
        for (int c = 1; c < columnas; ++c)
            row.cells << report::Cell{resumen.texto(i, c), Qt::AlignCenter, cifra, {}};
        tabla.rows << row;
    }
    informe.blocks << tabla;
    return informe;
}

report::Report informeResumen(const HomeState& state, QColor encabezado)
{
    QList<QPair<QString, QString>> filtros;
    for (const auto& [label, cell] : filtrosResumen(state))
        filtros.append({label, cell.shown});
    return informeResumen(state.resumen(), filtros, state.actualizado(), encabezado);
}
