#include "summary_export.h"

#include "base/formats.h"

#include <cmath>

namespace {

const QString kDecimales = QStringLiteral("#,##0.00");

// The spreadsheet's form of the row's pattern: "#,###,###", "$ #,###,###",
// then "#,###,###.##" from the sixth record on. Whole-number rows keep no
// decimals; "#,##0.##" would leave a bare "." after whole numbers.
QString formatoValor(int indiceRegistro)
{
    if (indiceRegistro < 3)
        return QStringLiteral("#,##0");
    if (indiceRegistro < 5)
        return QStringLiteral("$ #,##0");
    return kDecimales;
}

// A change kept as the number the screen rounds it to, so that a sheet can sort by it;
// a concept that sold nothing before reads "nuevo".
ExportCell cambio(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    if (!ahora || !antes)
        return {};
    const comparison::Change change = comparison::change(*ahora, *antes);
    if (change.trend == comparison::Trend::nuevo)
        return ExportCell::text(change.text);
    const double moved = change.trend == comparison::Trend::same ? 0 : comparison::percent(*ahora, *antes);
    return ExportCell::value(std::round(moved * 10) / 10, change.text,
                             QStringLiteral("\"▲ \"0.0\" %\";\"▼ \"0.0\" %\";\"=\""));
}

ExportCell puntos(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    if (!ahora || !antes)
        return {};
    const QString shown = comparison::pointsChange(*ahora, *antes);
    return ExportCell::value(std::round((*ahora - *antes) * 10) / 10, shown,
                             QStringLiteral("+0.0\" pp\";-0.0\" pp\";0.0\" pp\""));
}

} // namespace

ExportTable tablaResumen(const QList<datos>& listaDatos, const QList<FilaTabla>& filasTabla,
                         QList<QPair<QString, ExportCell>> filtros, const QList<datos>* anteriores)
{
    ExportTable table;
    table.sheet = QStringLiteral("Resumen");
    table.about = std::move(filtros);
    table.headers = {QStringLiteral("Concepto"),    QStringLiteral("App"),           QStringLiteral("% App"),
                     QStringLiteral("Tradicional"), QStringLiteral("% Tradicional"), QStringLiteral("Total")};
    if (anteriores)
        table.headers << QStringLiteral("App anterior") << QStringLiteral("Tradicional anterior")
                      << QStringLiteral("Total anterior") << QStringLiteral("Cambio") << QStringLiteral("Cambio % App")
                      << QStringLiteral("Cambio % Tradicional");
    const IndiceAnterior indice = anteriores ? indiceAnterior(*anteriores) : IndiceAnterior();
    for (const FilaTabla& fila : filasTabla) {
        const int i = fila.indiceRegistro;
        if (fila.tipo != FilaTabla::Tipo::Registro || i < 0 || i >= listaDatos.size())
            continue;
        const datos& d = listaDatos[i];
        const QString formato = formatoValor(i);
        QList<ExportCell> row{ExportCell::text(fila.celdas.value(0)),
                              ExportCell::value(d.valor_app, fila.celdas.value(1), formato),
                              ExportCell::value(d.porcentaje_app, fila.celdas.value(2), kDecimales),
                              ExportCell::value(d.valor_tradicional, fila.celdas.value(3), formato),
                              ExportCell::value(d.porcentaje_tradicional, fila.celdas.value(4), kDecimales),
                              ExportCell::value(d.valor_total, fila.celdas.value(5), formato)};
        if (anteriores) {
            const datos* antes = registroAnterior(d, indice);
            const QString patron = patronValor(i);
            const auto valor = [&](std::optional<double> datos::*campo) {
                const auto v = cifraAnterior(antes, campo);
                return ExportCell::value(v, v ? formats::decimal(*v, patron) : QString(), formato);
            };
            row << valor(&datos::valor_app) << valor(&datos::valor_tradicional) << valor(&datos::valor_total)
                << cambio(d.valor_total, cifraAnterior(antes, &datos::valor_total))
                << puntos(d.porcentaje_app, cifraAnterior(antes, &datos::porcentaje_app))
                << puntos(d.porcentaje_tradicional, cifraAnterior(antes, &datos::porcentaje_tradicional));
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
