#include "summary_report.h"

namespace {

// The screen's column shares and sizes, and those with "Cambio".
const QList<double> kShares = {27, 17, 11, 17, 11, 17};
const QList<double> kSharesComparando = {27, 15, 9, 15, 9, 14, 11};
constexpr int kCellSize = 16;

} // namespace

report::Report informeResumen(const QList<FilaTabla>& filasTabla, const QList<QPair<QString, QString>>& filtros,
                              const QDateTime& actualizado, QColor encabezado)
{
    report::Report informe;
    informe.title = QStringLiteral("Resumen de ventas");
    informe.orientation = QPageLayout::Portrait;
    informe.blocks << report::Text{informe.title, {23, QFont::Bold, false}};
    informe.blocks << report::Fields{filtros, {13, QFont::Normal, false}};
    if (actualizado.isValid())
        informe.blocks << report::Text{
            QStringLiteral("Actualizado a las %1").arg(actualizado.toLocalTime().toString(QStringLiteral("HH:mm"))),
            {12, QFont::Normal, true}};

    report::Table tabla;
    const int columnas = filasTabla.isEmpty() ? 6 : int(filasTabla.first().celdas.size());
    tabla.shares = columnas > 6 ? kSharesComparando : kShares;
    tabla.minimumRowHeight = 34;
    tabla.bandHeight = 20;
    const report::TextStyle cifra{kCellSize, QFont::Normal, false};
    const report::TextStyle concepto{kCellSize, QFont::Bold, false};
    for (const FilaTabla& fila : filasTabla) {
        switch (fila.tipo) {
        case FilaTabla::Tipo::Encabezado:
            for (int c = 0; c < columnas; ++c)
                tabla.header << report::Cell{fila.celdas.value(c), Qt::AlignCenter, {kCellSize, QFont::Bold, true},
                                             c > 0 ? encabezado : QColor()};
            break;
        case FilaTabla::Tipo::Separador:
            tabla.rows << report::Table::Row{};
            break;
        case FilaTabla::Tipo::Registro: {
            report::Table::Row row{{}, fila.fondo};
            row.cells << report::Cell{fila.celdas.value(0), Qt::AlignLeft | Qt::AlignVCenter, concepto, {}};
            for (int c = 1; c < columnas; ++c)
                row.cells << report::Cell{fila.celdas.value(c), Qt::AlignCenter, cifra, {}};
            tabla.rows << row;
            break;
        }
        }
    }
    if (!tabla.header.isEmpty()) // no answer yet: no table
        informe.blocks << tabla;
    return informe;
}
