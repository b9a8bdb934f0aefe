#include "weeks_export.h"

#include "base/formats.h"
#include "chart_weeks.h"

namespace {

const QString kDecimales = QStringLiteral("#,##0.00");

} // namespace

ExportCell celdaFecha(const QDateTime& fecha)
{
    return ExportCell::day(fecha.date(), chart_weeks::fechaFormat(fecha), QStringLiteral("d mmm yyyy"));
}

ExportTable tablaSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas, QList<QPair<QString, ExportCell>> filtros,
                         const AnioAnterior& anioAnterior)
{
    ExportTable table;
    table.sheet = QStringLiteral("Semanas");
    table.about = std::move(filtros);
    table.headers = {QStringLiteral("F. Inicio"), QStringLiteral("F. Término"), QStringLiteral("Aplicación"),
                     QStringLiteral("Tradicional")};
    if (anioAnterior)
        table.headers << QStringLiteral("Año anterior") << QStringLiteral("Cambio");
    // The table shows a missing value as 0.00, and so does the export.
    const auto valor = [](const std::optional<double>& v) {
        const double x = v.value_or(0);
        return ExportCell::value(x, formats::decimal(x, QStringLiteral("#,###,##0.00")), kDecimales);
    };
    for (const auto& semana : semanas) {
        QList<ExportCell> row{semana->fecha_inicio ? celdaFecha(*semana->fecha_inicio) : ExportCell(),
                              semana->fecha_termino ? celdaFecha(*semana->fecha_termino) : ExportCell(),
                              valor(semana->valor_app), valor(semana->valor_tradicional)};
        if (anioAnterior) {
            if (const auto anterior = chart_weeks::totalAnterior(*semana, anioAnterior(*semana))) {
                row << valor(anterior->total) << ExportCell::text(anterior->cambio.text);
            } else {
                row << ExportCell() << ExportCell();
            }
        }
        table.rows.append(std::move(row));
    }
    return table;
}
