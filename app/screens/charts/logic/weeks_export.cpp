/*
 * Builds the "Semanas" sheet the charts screen exports and copies. tablaSemanas makes one row per
 * week in the order it is given, with the filter pairs as the sheet's heading. celdaFecha turns
 * each date into a day cell that carries both the screen's text and a spreadsheet date format.
 * When anioAnterior is given, each channel from canalesAnteriores adds a pair of columns, last
 * year's figure and the change, filled by cifraAnterior from the week that the semana callback
 * finds.
 */
#include "weeks_export.h"

#include "base/formats.h"
#include "chart_weeks.h"

namespace {

// The spreadsheet's number format for every value cell; the shown text uses the screen's own
// pattern.
const QString kDecimales = QStringLiteral("#,##0.00");

} // namespace

ExportCell celdaFecha(const QDateTime& fecha)
{
    return ExportCell::day(fecha.date(), chart_weeks::fechaFormat(fecha), QStringLiteral("d mmm yyyy"));
}

ExportTable tablaSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas,
                         QList<QPair<QString, ExportCell>> filtros, const std::optional<AnioAnterior>& anioAnterior)
{
    using namespace chart_weeks;
    ExportTable table;
    table.sheet = QStringLiteral("Semanas");
    table.about = std::move(filtros);
    table.headers = {QStringLiteral("F. Inicio"), QStringLiteral("F. Término"), QStringLiteral("Aplicación"),
                     QStringLiteral("Tradicional")};
    // Without anioAnterior the channel list is empty, so neither loop below adds columns and
    // anioAnterior is never dereferenced.
    const QList<CanalAnterior> canales
        = anioAnterior ? canalesAnteriores(anioAnterior->sumaCanales) : QList<CanalAnterior>();
    for (const CanalAnterior canal : canales)
        table.headers << tituloAnterior(canal) << tituloCambio(canal);
    // The table shows a missing value as 0.00, and so does the export.
    const auto valor = [](const std::optional<double>& v) {
        const double x = v.value_or(0);
        return ExportCell::value(x, formats::decimal(x, QStringLiteral("#,###,##0.00")), kDecimales);
    };
    for (const auto& semana : semanas) {
        // A missing date becomes an empty cell, so every row keeps as many cells as there are
        // headers.
        QList<ExportCell> row{semana->fecha_inicio ? celdaFecha(*semana->fecha_inicio) : ExportCell(),
                              semana->fecha_termino ? celdaFecha(*semana->fecha_termino) : ExportCell(),
                              valor(semana->valor_app), valor(semana->valor_tradicional)};
        for (const CanalAnterior canal : canales) {
            const auto cifra
                = cifraAnterior(*semana, anioAnterior->semana(*semana), canal, anioAnterior->enCurso(*semana));
            // With no figure for this channel, for example no week a year earlier, both the value
            // and the change cells stay empty so the later pairs keep their columns.
            if (!cifra) {
                row << ExportCell() << ExportCell();
                continue;
            }
            row << valor(cifra->valor);
            // A number a sheet can sort by, shown as the table shows it; "nuevo" and "en curso" stay text.
            const auto moved
                = cifra->cambio ? change_text::sheetPercent(valorCanal(*semana, canal), cifra->valor) : std::nullopt;
            row << (moved ? ExportCell::value(*moved, cifra->textoCambio(), change_text::kSheetFormat)
                          : ExportCell::text(cifra->textoCambio()));
        }
        table.rows.append(std::move(row));
    }
    return table;
}
