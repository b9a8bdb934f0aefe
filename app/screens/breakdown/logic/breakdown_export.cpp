/*
 * Turns a breakdown model into the two forms that leave the screen: a sheet table and a printed
 * report. Both walk the same list of model columns, without the bars, and take each cell's text
 * from the model's texto, so rows come out in the table's current order with the screen's wording.
 * The sheet also carries the unrounded figure from cifra with a number format. The report adds the
 * filters, a loaded-rows line while loading goes on, and a drawing of the model's bars after the
 * table.
 */
#include "breakdown_export.h"

#include "base/formats.h"

#include <QPainter>

#include <cmath>

namespace {

using Columna = BreakdownModel::Columna;

// The columns that go elsewhere: all but the bars.
QList<int> columnasExportadas(const BreakdownModel& modelo)
{
    // The indices stay model column numbers, so callers can ask the model for headers, texts and
    // figures by them.
    QList<int> columnas;
    for (int c = 0; c < modelo.columnCount(); ++c)
        if (modelo.columnas()[c] != Columna::barra)
            columnas << c;
    return columnas;
}

} // namespace

QString tituloDesglose(const BreakdownState& state)
{
    // The concept, then the label of the grouping lowercased.
    return QStringLiteral("Desglose de %1 %2").arg(state.concepto(), BreakdownState::etiqueta(state.por()).toLower());
}

ExportTable tablaDesglose(const BreakdownModel& modelo, QList<QPair<QString, ExportCell>> filtros)
{
    ExportTable table;
    table.sheet = QStringLiteral("Desglose");
    // The filters become the sheet's heading pairs; the list is taken by value, so it is moved in.
    table.about = std::move(filtros);
    const QList<int> columnas = columnasExportadas(modelo);
    for (int c : columnas)
        table.headers << modelo.encabezadoLeido(c);
    // One format for every money or quantity column, chosen by the concept; the percentage columns
    // get a fixed two-decimal format instead.
    const QString formatoValor = formats::formatoHoja(modelo.estado().indiceConcepto());
    for (int row = 0; row < modelo.rowCount(); ++row) {
        QList<ExportCell> cells;
        for (int c : columnas) {
            const Columna columna = modelo.columnas()[c];
            const QString shown = modelo.texto(row, c);
            if (columna == Columna::nombre) {
                cells << ExportCell::text(shown);
            } else if (columna == Columna::cambio) {
                // As the number the screen rounds it to, so that a sheet can sort by it; "nuevo" as text.
                const auto v = modelo.cifra(row, c);
                // A change whose previous total was zero is infinite and fails isfinite, so it
                // falls to the text branch and keeps its text; a finite one is rounded to one
                // decimal as shown, e.g. 12.34 gives 12.3, and "=" is written as 0.
                if (v && std::isfinite(*v))
                    cells << ExportCell::value(shown == QLatin1String("=") ? 0 : std::round(*v * 10) / 10, shown,
                                               QStringLiteral("\"▲ \"0.0\" %\";\"▼ \"0.0\" %\";\"=\""));
                else
                    cells << (shown.isEmpty() ? ExportCell() : ExportCell::text(shown));
            } else if (const auto v = modelo.cifra(row, c)) {
                // Shares of a channel and of the total are percentages.
                const bool porcentaje = columna == Columna::porcentajeApp || columna == Columna::porcentajeTradicional
                    || columna == Columna::participacion;
                cells << ExportCell::value(*v, shown, porcentaje ? QStringLiteral("#,##0.00") : formatoValor);
            } else {
                cells << (shown.isEmpty() ? ExportCell() : ExportCell::text(shown)); // "Sin datos", "…"
            }
        }
        table.rows << cells;
    }
    return table;
}

report::Report informeDesglose(const BreakdownModel& modelo, const BreakdownState& state,
                               const QList<QPair<QString, QString>>& filtros, QColor encabezado)
{
    report::Report informe;
    informe.title = tituloDesglose(state);
    informe.orientation = QPageLayout::Portrait;
    informe.blocks << report::Text{informe.title, {23, QFont::Bold, false}};
    informe.blocks << report::Fields{filtros, {13, QFont::Normal, false}};
    // Only while some rows are still loading, so the paper says how much of the breakdown it
    // holds.
    if (!state.terminado())
        informe.blocks << report::Text{QStringLiteral("Filas cargadas: ") + state.progreso(),
                                       {12, QFont::Normal, true}};

    report::Table tabla;
    const QList<int> columnas = columnasExportadas(modelo);
    // The name column gets 2.2 times the width of each figure column.
    for (int c : columnas)
        tabla.shares << (modelo.columnas()[c] == Columna::nombre ? 2.2 : 1.0);
    tabla.minimumRowHeight = 26;
    constexpr int kCellSize = 11;
    for (int c : columnas)
        tabla.header << report::Cell{
            modelo.encabezado(c), Qt::AlignCenter, {kCellSize, QFont::Bold, true}, c > 0 ? encabezado : QColor()};
    for (int row = 0; row < modelo.rowCount(); ++row) {
        // The sum row has no state row, so filaDe is negative; its cells are printed bold.
        const bool suma = modelo.filaDe(row) < 0;
        report::Table::Row fila;
        for (int c : columnas)
            fila.cells << report::Cell{modelo.texto(row, c),
                                       c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
                                       {kCellSize, c == 0 || suma ? QFont::Bold : QFont::Normal, false},
                                       {}};
        tabla.rows << fila;
    }
    informe.blocks << tabla;

    // The bars after the table, as many as there are rows, each row as high as the page allows.
    const chart::BarChart barras = modelo.barras();
    if (!barras.bars.isEmpty()) {
        report::Drawing dibujo;
        // 0.05 of the page plus 0.025 per bar, capped at 0.9: 10 bars take 0.3, and 34 or more
        // take 0.9.
        dibujo.pageShare = std::min(0.9, 0.05 + 0.025 * double(barras.bars.size()));
        // The chart is copied into the closure, so painting later does not read the model.
        dibujo.paint = [barras](QPainter& painter, const QRectF& area) {
            const chart::BarFonts fonts{report::font({9, QFont::Normal, false}),
                                        report::font({9, QFont::Normal, false})};
            // Each bar gets at most 22 units of height, less when they would not fit: 40 bars in
            // 400 get 10 each.
            const double fila = std::min(22.0, area.height() / double(barras.bars.size()));
            chart::paintBars(painter, barras, chart::layOutBars(barras, area, fonts, fila), fonts, Qt::black);
        };
        informe.blocks << dibujo;
    }
    return informe;
}
