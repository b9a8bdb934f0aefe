// The summary's model taking an answer, and its export table: the usual
// seven records and a hostile answer of 20,000, each alone and beside an
// earlier period's answer of the same concepts in reverse order (matched on
// a worker thread from 4,096 records on, waited for here). Then the match of
// two answers of 250,000 records alone.
#include "screens/home/logic/summary_export.h"
#include "screens/home/logic/summary_model.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QList<datos> answer(int count, double scale)
{
    QList<datos> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(datos{QStringLiteral(" Concepto %1 ").arg(i), 1234.5 * scale * (i + 1), 45.6, -2.5 * scale, 54.4,
                          1232 * scale * (i + 1)});
    return list;
}

void rows(benchmark::State& state)
{
    const QList<datos> now = answer(int(state.range(0)), 1);
    QList<datos> before = answer(int(state.range(0)), 0.9);
    std::reverse(before.begin(), before.end());
    const bool compared = state.range(1) != 0;
    SummaryModel model(Qt::white, Qt::gray);
    for (auto _ : state) {
        model.muestra(now,
                      compared ? std::optional(Comparado{before, QStringLiteral("Periodo anterior")}) : std::nullopt);
        model.terminaEmparejamiento();
        ExportTable table = tablaResumen(model, {});
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void match(benchmark::State& state)
{
    const QList<datos> now = answer(int(state.range(0)), 1);
    QList<datos> before = answer(int(state.range(0)), 0.9);
    std::reverse(before.begin(), before.end());
    for (auto _ : state) {
        QList<qint32> matched = emparejaConceptos(now, before);
        benchmark::DoNotOptimize(matched.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(rows)->ArgNames({"records", "compared"})->ArgsProduct({{7, 20000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(match)->ArgName("records")->Arg(250000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
