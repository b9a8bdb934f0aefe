#include "weeks_report.h"

#include "base/formats.h"
#include "base/isolated_text.h"
#include "chart_weeks.h"
#include "print/report_drawings.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <tuple>

using namespace chart_weeks;

namespace {

constexpr double kChartShare = 0.6;    // of the page's height
constexpr double kPieWidth = 0.36;     // of the width, beside the chart
const QColor kStripe(0xF2, 0xF2, 0xF2); // every other row, for the eye on a long table
const QColor kHeader(0xDD, 0xDD, 0xDD);

// The chart's first and last category in view, as the screen's chart takes them:
// -1 stands for the first or the last week.
QPair<int, int> rangoVisible(const ChartsState& state)
{
    const int last = int(state.cuenta()) - 1;
    const double minimo = state.minimoEje().value_or(-1), maximo = state.maximoEje().value_or(-1);
    const int from = minimo < 0 ? 0 : std::min(int(minimo), last);
    const int to = maximo < 0 ? last : std::min(int(maximo), last);
    return {std::min(from, to), std::max(from, to)};
}

report::LineChart graficaLineas(const ChartsState& state, QColor tradicional, QColor aplicacion)
{
    report::LineChart chart;
    report::Series lineaTradicional{QStringLiteral("Tradicional"), tradicional, false, {}};
    report::Series lineaAplicacion{QStringLiteral("Aplicación"), aplicacion, true, {}};
    const double escala = state.escala().value_or(0);
    for (qsizetype i = 0; i < state.cuenta(); ++i) {
        const datosGraficas& semana = *state.semanaGrafica(i);
        chart.categories << (semana.fecha_inicio ? fechaFormat(*semana.fecha_inicio) : QString());
        lineaTradicional.values << semana.valor_tradicional.value_or(0);
        lineaAplicacion.values << valorAplicacion(semana, state.verTradicional(), escala);
    }
    if (state.verTradicional())
        chart.series << lineaTradicional;
    if (state.verAplicacion())
        chart.series << lineaAplicacion;
    std::tie(chart.first, chart.last) = rangoVisible(state);
    chart.bold = state.periodoSeleccionado();
    const bool verTradicional = state.verTradicional(), verAplicacion = state.verAplicacion();
    chart.valueLabel = [verTradicional, verAplicacion, escala](double valor) {
        return etiquetaEje(valor, formats::compactLong(valor, "es"), verTradicional, verAplicacion, escala);
    };
    return chart;
}

} // namespace

QList<ChartsState::Semana> semanasVisibles(const ChartsState& state)
{
    if (state.cuenta() == 0)
        return {};
    const auto [first, last] = rangoVisible(state);
    QSet<const datosGraficas*> enVista;
    for (int i = first; i <= last; ++i)
        enVista.insert(state.semanaGrafica(i).get());
    QList<ChartsState::Semana> semanas;
    for (qsizetype fila = 0; fila < state.cuenta(); ++fila)
        if (enVista.contains(state.semanaTabla(fila).get()))
            semanas << state.semanaTabla(fila);
    return semanas;
}

AnioAnterior anioAnteriorDeTabla(const ChartsState& state)
{
    if (!state.verAnioAnterior())
        return {};
    return [&state](const datosGraficas& semana) { return state.anioAnterior(semana); };
}

report::Report informeGraficas(const ChartsState& state, const QString& textoSucursales, QColor tradicional,
                               QColor aplicacion)
{
    report::Report informe;
    informe.title = isolated(state.concepto());
    informe.orientation = QPageLayout::Landscape;
    informe.blocks << report::Text{informe.title, {23, QFont::Bold, false}};
    informe.blocks << report::Fields{{{QStringLiteral("Sucursal"),
                                       textoSucursales.isEmpty() ? state.filtroSucursales() : textoSucursales},
                                      {QStringLiteral("Vendedor"), state.textoVendedores()},
                                      {QStringLiteral("Desde"), fechaFormat(state.rango().first)},
                                      {QStringLiteral("Hasta"), fechaFormat(state.rango().second)}},
                                     {13, QFont::Normal, false}};

    // The chosen week's pie, under its dates.
    QString semanaElegida;
    QList<report::PieSlice> rebanadas;
    for (qsizetype fila = 0; fila < state.cuenta(); ++fila) {
        const datosGraficas& semana = *state.semanaTabla(fila);
        if (!semana.seleccionado)
            continue;
        semanaElegida = QStringLiteral("Semana del %1 al %2")
                            .arg(semana.fecha_inicio ? fechaFormat(*semana.fecha_inicio) : QString(),
                                 semana.fecha_termino ? fechaFormat(*semana.fecha_termino) : QString());
    }
    const QColor colores[2] = {tradicional, aplicacion};
    const QList<datosGPastel>& pastel = state.listaPastel();
    for (qsizetype i = 0; i < pastel.size(); ++i) {
        const double valor = pastel[i].valor.value_or(0);
        rebanadas << report::PieSlice{pastel[i].canal.value_or(QString()),
                                      formats::decimal(valor, QStringLiteral("#,###,###.##")), valor, colores[i % 2],
                                      i % 2 == 1};
    }
    informe.blocks << report::Drawing{
        kChartShare, [chart = graficaLineas(state, tradicional, aplicacion), semanaElegida,
                      rebanadas](QPainter& painter, const QRectF& area) {
            if (rebanadas.isEmpty()) {
                report::paintLineChart(painter, area, chart);
                return;
            }
            const double pieWidth = area.width() * kPieWidth;
            report::paintLineChart(painter, area.adjusted(0, 0, -pieWidth - 12, 0), chart);
            report::paintPie(painter, QRectF(area.right() - pieWidth, area.top(), pieWidth, area.height()),
                             semanaElegida, rebanadas);
        }};

    // The weeks in view as the table shows them.
    const QList<ChartsState::Semana> semanas = semanasVisibles(state);
    const ExportTable tabla = tablaSemanas(semanas, {}, anioAnteriorDeTabla(state));
    report::Table impresa;
    impresa.shares = QList<double>(tabla.headers.size(), 1);
    impresa.minimumRowHeight = 26;
    for (const QString& titulo : tabla.headers)
        impresa.header << report::Cell{titulo, Qt::AlignCenter, {15, QFont::Bold, false}, kHeader};
    for (qsizetype r = 0; r < tabla.rows.size(); ++r) {
        const report::TextStyle estilo{15, semanas[r]->seleccionado ? QFont::DemiBold : QFont::Normal, false};
        report::Table::Row row{{}, r % 2 == 1 ? kStripe : QColor()};
        for (qsizetype c = 0; c < tabla.rows[r].size(); ++c)
            row.cells << report::Cell{tabla.rows[r][c].shown,
                                      Qt::AlignVCenter | (c >= 2 ? Qt::AlignRight : Qt::AlignLeft), estilo, {}};
        impresa.rows << row;
    }
    informe.blocks << impresa;
    return informe;
}
