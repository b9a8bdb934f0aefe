/*
 * Turns a ChartsState into a printed landscape report and supplies the pieces its export shares.
 * informeGraficas heads the report with encabezadoGraficas' texts. It draws graficaImpresa, the
 * screen's chart restyled by graficaEnPapel, beside the chosen week's pie in a single drawing
 * block. It then lays out the weeks in view as a table: semanasVisibles picks them through
 * rangoVisible, and tablaSemanas formats them so that print and export read alike. None of it
 * changes the state.
 */
#include "weeks_report.h"

#include "base/formats.h"
#include "base/isolated_text.h"
#include "chart_drawing.h"
#include "chart_weeks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSet>

#include <algorithm>

using namespace chart_weeks;

namespace {

constexpr double kChartShare = 0.6;     // of the page's height
constexpr double kPieWidth = 0.36;      // of the width, beside the chart
const QColor kStripe(0xF2, 0xF2, 0xF2); // every other row, for the eye on a long table
const QColor kHeader(0xDD, 0xDD, 0xDD);
const report::TextStyle kLegendStyle{13, QFont::Bold, false};

// The chart's first and last category in view, as the screen's chart takes them:
// -1 stands for the first or the last week.
QPair<int, int> rangoVisible(const ChartsState& state)
{
    // Example: 10 weeks, minimoEje 3, maximoEje unset: from 3, to 9. Limits past the end are
    // clamped to the last week, and limits given in reverse are reordered, so the caller's loop
    // always runs forward. With no weeks last is -1; semanasVisibles returns before calling this.
    const int last = int(state.cuenta()) - 1;
    // value_or(-1) makes an unset limit take the same path as an explicit -1.
    const double minimo = state.minimoEje().value_or(-1), maximo = state.maximoEje().value_or(-1);
    const int from = minimo < 0 ? 0 : std::min(int(minimo), last);
    const int to = maximo < 0 ? last : std::min(int(maximo), last);
    return {std::min(from, to), std::max(from, to)};
}

// Apart on a black-and-white page too: "Aplicación" dashed with hollow square
// markers, last year's lines dotted.
chart::LineChart graficaEnPapel(chart::LineChart grafica)
{
    using namespace chart_drawing;
    // graficaEnPapel works on its own copy; only the line and marker styles change, so the data
    // and colours stay the screen's.
    grafica.lines[Aplicacion].dashes = {4, 2};
    grafica.lines[Aplicacion].marker = chart::Marker::Square;
    for (const Linea anterior : {TradicionalAnterior, AplicacionAnterior}) {
        grafica.lines[anterior].width = 1.2;
        grafica.lines[anterior].dashes = {1.5, 2};
    }
    return grafica;
}

} // namespace

chart::LineChart graficaImpresa(const ChartsState& state, QColor tradicional, QColor aplicacion)
{
    return graficaEnPapel(chart_drawing::graficaSemanas(state, {tradicional, aplicacion}));
}

QFont fuenteGraficaImpresa()
{
    return report::font({12, QFont::Normal, false});
}

void paintGraficaImpresa(QPainter& painter, const QRectF& area, const chart::LineChart& grafica)
{
    // The legend over the chart: this year's lines shown, then last year's.
    using namespace chart_drawing;
    // The legend order is fixed regardless of which lines are hidden.
    const QList<chart::Line> enLeyenda{grafica.lines[Tradicional], grafica.lines[Aplicacion],
                                       grafica.lines[TradicionalAnterior], grafica.lines[AplicacionAnterior]};
    const QFont leyenda = report::font(kLegendStyle);
    // The legend band is one line of the legend font plus 6 units; the chart starts 4 units below
    // it.
    const QRectF banda(area.left(), area.top(), area.width(), QFontMetricsF(leyenda).height() + 6);
    chart::paintLegend(painter, banda, enLeyenda, leyenda, Qt::black);
    const QRectF debajo = area.adjusted(0, banda.height() + 4, 0, 0);
    chart::paint(painter, grafica, chart::layOut(grafica, debajo, fuenteGraficaImpresa()), chart::Inks{});
}

QList<ChartsState::Semana> semanasVisibles(const ChartsState& state)
{
    if (state.cuenta() == 0)
        return {};
    const auto [first, last] = rangoVisible(state);
    // Weeks are matched by object identity, not by date. Membership comes from the chart's order,
    // but the loop below walks the table's order, so the print lists the weeks in view as the
    // table sorts them.
    QSet<const datosGraficas*> enVista;
    for (int i = first; i <= last; ++i)
        enVista.insert(state.semanaGrafica(i).get());
    QList<ChartsState::Semana> semanas;
    for (qsizetype fila = 0; fila < state.cuenta(); ++fila)
        if (enVista.contains(state.semanaTabla(fila).get()))
            semanas << state.semanaTabla(fila);
    return semanas;
}

std::optional<AnioAnterior> anioAnteriorDeTabla(const ChartsState& state)
{
    if (!state.verAnioAnterior())
        return std::nullopt;
    // Both callbacks hold state by reference, so the returned AnioAnterior must not outlive state;
    // informeGraficas uses it at once.
    return AnioAnterior{[&state](const datosGraficas& semana) { return state.anioAnterior(semana); },
                        state.sumaCanales(), [&state](const datosGraficas& semana) { return state.enCurso(semana); }};
}

QList<QPair<QString, ExportCell>> encabezadoGraficas(const ChartsState& state)
{
    // "Concepto" comes first, so informeGraficas can drop it with mid(1) because the concept is
    // the title.
    QList<QPair<QString, ExportCell>> encabezado{{QStringLiteral("Concepto"), ExportCell::text(state.concepto())}};
    for (const auto& [etiqueta, texto] : chart_drawing::filtros(state))
        encabezado.append({etiqueta, ExportCell::text(texto)});
    encabezado.append({QStringLiteral("Desde"), celdaFecha(state.rango().first)});
    encabezado.append({QStringLiteral("Hasta"), celdaFecha(state.rango().second)});
    return encabezado;
}

report::Report informeGraficas(const ChartsState& state, QColor tradicional, QColor aplicacion)
{
    report::Report informe;
    informe.title = isolated(state.concepto());
    informe.orientation = QPageLayout::Landscape;
    informe.blocks << report::Text{informe.title, {23, QFont::Bold, false}};
    QList<QPair<QString, QString>> filtros; // the concept is the title
    for (const auto& [label, cell] : encabezadoGraficas(state).mid(1))
        filtros.append({label, cell.shown});
    informe.blocks << report::Fields{filtros, {13, QFont::Normal, false}};

    // Beside the chart, the chosen week's pie under its dates, each slice named with its value.
    const chart_drawing::Colores colores{tradicional, aplicacion};
    chart::Pie pastel = chart_drawing::pastelSemana(state, colores);
    // Each slice's label gets its name in front, and every other slice is hatched, so neighbours
    // differ on a black-and-white page.
    for (qsizetype i = 0; i < pastel.slices.size(); ++i) {
        chart::Slice& rebanada = pastel.slices[i];
        rebanada.label.prepend(rebanada.name);
        rebanada.hatched = i % 2 == 1;
    }
    // The title comes from the last row marked seleccionado; with none marked, the pie keeps the
    // title pastelSemana gave it.
    for (qsizetype fila = 0; fila < state.cuenta(); ++fila) {
        const datosGraficas& semana = *state.semanaTabla(fila);
        if (semana.seleccionado)
            pastel.title = QStringLiteral("Semana del %1 al %2")
                               .arg(semana.fecha_inicio ? fechaFormat(*semana.fecha_inicio) : QString(),
                                    semana.fecha_termino ? fechaFormat(*semana.fecha_termino) : QString());
    }
    informe.blocks << report::Drawing{
        kChartShare,
        [grafica = graficaImpresa(state, tradicional, aplicacion), pastel](QPainter& painter, const QRectF& area) {
            // Example: area 1000 wide with slices gives a 360-wide pie, a 12-unit gap and 628 for
            // the chart; with no slices the chart takes the whole width.
            const double pieWidth = pastel.slices.isEmpty() ? 0 : area.width() * kPieWidth;
            paintGraficaImpresa(painter, area.adjusted(0, 0, pieWidth > 0 ? -pieWidth - 12 : 0, 0), grafica);
            if (pieWidth <= 0)
                return;
            const chart::PieFonts fuentes{report::font(kLegendStyle), report::font({12, QFont::Normal, false})};
            const QRectF sitio(area.right() - pieWidth, area.top(), pieWidth, area.height());
            chart::paintPie(painter, pastel, chart::layOutPie(pastel, sitio, fuentes), fuentes, Qt::black, Qt::gray);
        }};

    // The weeks in view as the table shows them.
    const QList<ChartsState::Semana> semanas = semanasVisibles(state);
    // tablaSemanas gives one row per week in the same order, so semanas[r] below is the week of
    // row r.
    const ExportTable tabla = tablaSemanas(semanas, {}, anioAnteriorDeTabla(state));
    report::Table impresa;
    // Every column gets an equal share of the width.
    impresa.shares = QList<double>(tabla.headers.size(), 1);
    impresa.minimumRowHeight = 26;
    for (const QString& titulo : tabla.headers)
        impresa.header << report::Cell{titulo, Qt::AlignCenter, {15, QFont::Bold, false}, kHeader};
    for (qsizetype r = 0; r < tabla.rows.size(); ++r) {
        const report::TextStyle estilo{15, semanas[r]->seleccionado ? QFont::DemiBold : QFont::Normal, false};
        report::Table::Row row{{}, r % 2 == 1 ? kStripe : QColor()};
        for (qsizetype c = 0; c < tabla.rows[r].size(); ++c)
            row.cells << report::Cell{
                tabla.rows[r][c].shown, Qt::AlignVCenter | (c >= 2 ? Qt::AlignRight : Qt::AlignLeft), estilo, {}};
        impresa.rows << row;
    }
    informe.blocks << impresa;
    return informe;
}
