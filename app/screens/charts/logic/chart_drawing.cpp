/*
 * Turns a ChartsState into what gets drawn. graficaSemanas walks the weeks in chart order once and
 * fills four lines held in an array indexed by the Linea enum, then appends them in that enum
 * order. pastelSemana builds the pie from the state's chosen week and its slice list, and filtros
 * and etiquetaValor give the headings and the value-axis texts. Every stretch decision goes
 * through chart_weeks with the state's escala, which is taken as 0 when the state has none, and 0
 * never stretches.
 */
#include "chart_drawing.h"

#include "base/formats.h"
#include "chart_weeks.h"

using namespace chart_weeks;

namespace chart_drawing {

QString etiquetaValor(double valor, bool verTradicional, bool verAplicacion, double escala)
{
    // Mexican Spanish writes "2.5 mil", as the tables do, where "es" would write "2,5 mil".
    return etiquetaEje(valor, formats::compactLong(valor, "es_MX"), verTradicional, verAplicacion, escala);
}

chart::LineChart graficaSemanas(const ChartsState& state, Colores colores)
{
    chart::LineChart grafica;
    const double escala = state.escala().value_or(0);
    const bool verTradicional = state.verTradicional(), verAplicacion = state.verAplicacion();
    chart::Line lineas[4];
    lineas[Tradicional].name = QStringLiteral("Tradicional");
    lineas[Tradicional].color = colores.tradicional;
    lineas[Aplicacion].name = leyendaAplicacion(verTradicional, verAplicacion, escala);
    lineas[Aplicacion].color = colores.aplicacion;
    lineas[Tradicional].visible = verTradicional;
    lineas[Aplicacion].visible = verAplicacion;
    // Runs after this year's lines are set up, because each last-year line copies its own line's
    // colour (lightened) and its visibility.
    for (const Linea anterior : {TradicionalAnterior, AplicacionAnterior}) {
        chart::Line& linea = lineas[anterior];
        const chart::Line& propia = lineas[anterior == TradicionalAnterior ? Tradicional : Aplicacion];
        linea.name = anterior == TradicionalAnterior ? QStringLiteral("Tradicional, año anterior")
                                                     : QStringLiteral("Aplicación, año anterior");
        linea.color = chart::lighterTone(propia.color);
        linea.width = 1;
        linea.dashes = {5, 3};
        linea.marker = chart::Marker::None;
        linea.tracked = false;
        // Shown with the line it shadows, and stretched with it.
        linea.visible = state.verAnioAnterior() && propia.visible;
    }
    const qsizetype cuenta = state.cuenta();
    for (chart::Line& linea : lineas)
        linea.values.reserve(linea.visible ? cuenta : 0);
    grafica.categories.reserve(cuenta);
    for (qsizetype i = 0; i < cuenta; ++i) {
        const datosGraficas& semana = *state.semanaGrafica(i);
        grafica.categories << (semana.fecha_inicio ? fechaFormat(*semana.fecha_inicio) : QString());
        lineas[Tradicional].values << semana.valor_tradicional.value_or(0);
        lineas[Aplicacion].values << valorAplicacion(semana, verTradicional, escala);
        // With both last-year lines hidden, no lookup is made and their value lists stay empty.
        if (!lineas[TradicionalAnterior].visible && !lineas[AplicacionAnterior].visible)
            continue;
        // A null earlier week becomes std::nullopt, the gap in the dashed line. The earlier week's
        // "Aplicación" value goes through valorAplicacion, so it is stretched by the same rule as
        // this year's.
        const datosGraficas* anterior = state.anioAnterior(semana);
        if (lineas[TradicionalAnterior].visible)
            lineas[TradicionalAnterior].values
                << (anterior ? std::optional(anterior->valor_tradicional.value_or(0)) : std::nullopt);
        if (lineas[AplicacionAnterior].visible)
            lineas[AplicacionAnterior].values
                << (anterior ? std::optional(valorAplicacion(*anterior, verTradicional, escala)) : std::nullopt);
    }
    for (chart::Line& linea : lineas)
        grafica.lines << std::move(linea);
    // The axis limits are positions in the chart order, kept as doubles by the state; -1 leaves
    // the chart at its own first or last week.
    grafica.first = int(state.minimoEje().value_or(-1));
    grafica.last = int(state.maximoEje().value_or(-1));
    grafica.bold = state.periodoSeleccionado();
    // Each week holding today overwrites partial, so the last such week in chart order is the one
    // marked.
    for (qsizetype i = 0; i < cuenta; ++i)
        if (state.enCurso(*state.semanaGrafica(i)))
            grafica.partial = int(i);
    // The flags and escala are captured by value, so the labels keep the stretch this chart was
    // built with even after the state changes.
    grafica.valueLabel = [verTradicional, verAplicacion, escala](double valor) {
        return etiquetaValor(valor, verTradicional, verAplicacion, escala);
    };
    if (lineaEstirada(verTradicional, verAplicacion, escala))
        grafica.caption = QStringLiteral("Tradicional  |  Aplicación");
    return grafica;
}

int canalDeLinea(int linea)
{
    // Both "Tradicional" lines map to channel 0; any other index, including both "Aplicación"
    // lines, maps to 1.
    return linea == Tradicional || linea == TradicionalAnterior ? 0 : 1;
}

chart::Pie pastelSemana(const ChartsState& state, Colores colores)
{
    chart::Pie pastel;
    pastel.hint = QStringLiteral("Elige una semana en la tabla o en la gráfica");
    const qsizetype elegida = state.indiceElegido();
    const QList<datosGPastel>& rebanadas = state.listaPastel();
    // The hint is set before this check so that the early return, with no chosen week (index -1)
    // or no slices, still carries it; the title is set only past it.
    if (elegida < 0 || rebanadas.isEmpty())
        return pastel;
    pastel.title = fechasSemana(*state.semanaGrafica(elegida));
    // Colours alternate by slice position, so the first slice takes the "Tradicional" colour and
    // the second the "Aplicación" one, the order in which ChartsState::elige fills the list.
    const QColor tonos[2] = {colores.tradicional, colores.aplicacion};
    for (qsizetype i = 0; i < rebanadas.size(); ++i) {
        const double valor = rebanadas[i].valor.value_or(0);
        pastel.slices << chart::Slice{rebanadas[i].canal.value_or(QString()),
                                      valor,
                                      tonos[i % 2],
                                      {formats::decimal(valor, QStringLiteral("#,###,###.##"))},
                                      false};
    }
    return pastel;
}

QList<QPair<QString, QString>> filtros(const ChartsState& state)
{
    QList<QPair<QString, QString>> lista{{QStringLiteral("Sucursal"), state.textoSucursales()},
                                         {QStringLiteral("Vendedor"), state.textoVendedores()}};
    // "Sucursal" and "Vendedor" are always present; "Clientes" is added only while the state's
    // client filter is neither blank nor "%".
    if (state.clientesFiltrados())
        lista.append({QStringLiteral("Clientes"), clientesNoFiltrados()});
    return lista;
}

QString clientesNoFiltrados()
{
    return QStringLiteral("todos (las gráficas no se filtran por cliente)");
}

} // namespace chart_drawing
