#include "summary_export.h"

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

} // namespace

ExportTable tablaResumen(const QList<datos>& listaDatos, const QList<FilaTabla>& filasTabla,
                         QList<QPair<QString, ExportCell>> filtros)
{
    ExportTable table;
    table.sheet = QStringLiteral("Resumen");
    table.about = std::move(filtros);
    table.headers = {QStringLiteral("Concepto"),    QStringLiteral("App"),           QStringLiteral("% App"),
                     QStringLiteral("Tradicional"), QStringLiteral("% Tradicional"), QStringLiteral("Total")};
    for (const FilaTabla& fila : filasTabla) {
        const int i = fila.indiceRegistro;
        if (fila.tipo != FilaTabla::Tipo::Registro || i < 0 || i >= listaDatos.size())
            continue;
        const datos& d = listaDatos[i];
        const QString formato = formatoValor(i);
        table.rows.append({ExportCell::text(fila.celdas.value(0)),
                           ExportCell::value(d.valor_app, fila.celdas.value(1), formato),
                           ExportCell::value(d.porcentaje_app, fila.celdas.value(2), kDecimales),
                           ExportCell::value(d.valor_tradicional, fila.celdas.value(3), formato),
                           ExportCell::value(d.porcentaje_tradicional, fila.celdas.value(4), kDecimales),
                           ExportCell::value(d.valor_total, fila.celdas.value(5), formato)});
    }
    return table;
}
