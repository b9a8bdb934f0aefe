/*
 * Builds the summary's export from the home state and its model: filtrosResumen gathers the
 * heading pairs from the state, tablaResumen adds the model's rows to them, and asuntoResumen
 * names the file from the periods. Each figure cell holds both the full number, so a sheet can
 * sort and sum it, and the text the screen shows, so the sheet and the table read alike. The
 * earlier period's columns come from the model's paired records and follow whatever the model
 * pairs at the moment of the export.
 */
#include "summary_export.h"

#include "base/formats.h"

#include <cmath>

namespace {

const QString kDecimales = QStringLiteral("#,##0.00");

// A change kept as the number the screen rounds it to, so that a sheet can sort by it;
// a concept that sold nothing before reads "nuevo".
ExportCell cambio(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    // Either figure can be missing, as while the model is still pairing the earlier period; the
    // cell then stays empty rather than showing a change.
    if (!ahora || !antes)
        return {};
    const comparison::Change change = comparison::change(*ahora, *antes);
    // When sheetPercent gives a number, the cell keeps that number under the screen's text;
    // otherwise the cell holds only the text, as for the "nuevo" of a concept that sold nothing
    // before.
    if (const auto moved = change_text::sheetPercent(*ahora, *antes))
        return ExportCell::value(*moved, change.text, change_text::kSheetFormat);
    return ExportCell::text(change.text);
}

ExportCell puntos(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    if (!ahora || !antes)
        return {};
    const QString shown = comparison::pointsChange(*ahora, *antes);
    // Rounded to one decimal like the shown text: 12.34 now against 10.00 before is 2.34, times 10
    // is 23.4, rounded 23, so 2.3. The format's three sections print +2.3 pp for a rise, -2.3 pp
    // for a fall and 0.0 pp for no move.
    return ExportCell::value(std::round((*ahora - *antes) * 10) / 10, shown,
                             QStringLiteral("+0.0\" pp\";-0.0\" pp\";0.0\" pp\""));
}

} // namespace

QList<QPair<QString, ExportCell>> filtrosResumen(const HomeState& state)
{
    // Each date becomes a long Mexican Spanish date of the day alone; the time of the state's
    // QDateTime is dropped.
    const auto fecha = [](QDate date) { return ExportCell::text(formats::dateSkeleton(date, "yMMMMd", "es_MX")); };
    QList<QPair<QString, ExportCell>> filtros{{QStringLiteral("Sucursal"), ExportCell::text(state.textoSucursales())},
                                              {QStringLiteral("Vendedor"), ExportCell::text(state.textoVendedores())},
                                              {QStringLiteral("Clientes"), ExportCell::text(state.textoClientes())},
                                              {QStringLiteral("Desde"), fecha(state.fechaInicio().date())},
                                              {QStringLiteral("Hasta"), fecha(state.fechaTermino().date())}};
    // These three rows appear only while the summary holds an earlier period. The label follows
    // the comparison of the rows shown, not the one chosen, so the heading matches the figures
    // even while a newer choice waits for its answer.
    if (const auto& anterior = state.periodoAnterior()) {
        filtros.append(
            {QStringLiteral("Comparar con"), ExportCell::text(HomeState::etiqueta(state.comparacionMostrada()))});
        filtros.append({QStringLiteral("Desde anterior"), fecha(anterior->desde)});
        filtros.append({QStringLiteral("Hasta anterior"), fecha(anterior->hasta)});
    }
    return filtros;
}

ExportTable tablaResumen(const SummaryModel& resumen, QList<QPair<QString, ExportCell>> filtros)
{
    ExportTable table;
    table.sheet = QStringLiteral("Resumen");
    table.about = std::move(filtros);
    table.headers = {QStringLiteral("Concepto"),    QStringLiteral("App"),           QStringLiteral("% App"),
                     QStringLiteral("Tradicional"), QStringLiteral("% Tradicional"), QStringLiteral("Total")};
    // Comparing adds six headers after the first six, and the branch below adds six cells in the
    // same order; both must change together.
    const bool comparando = resumen.comparando();
    if (comparando)
        table.headers << QStringLiteral("App anterior") << QStringLiteral("Tradicional anterior")
                      << QStringLiteral("Total anterior") << QStringLiteral("Cambio") << QStringLiteral("Cambio % App")
                      << QStringLiteral("Cambio % Tradicional");
    table.rows.reserve(resumen.registros());
    for (int i = 0; i < resumen.registros(); ++i) {
        const datos& d = resumen.registro(i);
        const QString formato = formats::formatoHoja(i);
        const auto cifra = [&](int column, const std::optional<double>& v, const QString& format) {
            return ExportCell::value(v, resumen.texto(i, column), format);
        };
        QList<ExportCell> row{ExportCell::text(resumen.texto(i, SummaryModel::concepto)),
                              cifra(SummaryModel::app, d.valor_app, formato),
                              cifra(SummaryModel::porcentajeApp, d.porcentaje_app, kDecimales),
                              cifra(SummaryModel::tradicional, d.valor_tradicional, formato),
                              cifra(SummaryModel::porcentajeTradicional, d.porcentaje_tradicional, kDecimales),
                              cifra(SummaryModel::total, d.valor_total, formato)};
        if (comparando) {
            const QString patron = patronValor(i);
            // cifraAnterior gives 0 for a concept the earlier answer lacks, so its earlier cells
            // read 0 rather than empty.
            const auto antes = [&](std::optional<double> datos::*campo) { return resumen.cifraAnterior(i, campo); };
            const auto valor = [&](std::optional<double> datos::*campo) {
                const auto v = antes(campo);
                return ExportCell::value(v, v ? formats::decimal(*v, patron) : QString(), formato);
            };
            row << valor(&datos::valor_app) << valor(&datos::valor_tradicional) << valor(&datos::valor_total)
                << cambio(d.valor_total, antes(&datos::valor_total))
                << puntos(d.porcentaje_app, antes(&datos::porcentaje_app))
                << puntos(d.porcentaje_tradicional, antes(&datos::porcentaje_tradicional));
        }
        table.rows.append(row);
    }
    return table;
}

QString asuntoResumen(const comparison::Period& periodo, const std::optional<comparison::Period>& anterior)
{
    if (!anterior)
        return QStringLiteral("resumen");
    const auto fechas = [](const comparison::Period& p) {
        return p.desde.toString(Qt::ISODate) + QStringLiteral(" a ") + p.hasta.toString(Qt::ISODate);
    };
    return QStringLiteral("resumen %1 frente a %2").arg(fechas(periodo), fechas(*anterior));
}
