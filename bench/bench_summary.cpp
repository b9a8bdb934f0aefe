// The summary's rows and its export table, built when an answer arrives:
// the usual seven records and a hostile answer of 20,000, each alone and
// beside an earlier period's answer of the same concepts in reverse order.
#include "screens/home/logic/summary_export.h"
#include "screens/home/logic/summary_rows.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QList<datos> answer(int count, double scale)
{
    QList<datos> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(datos{QStringLiteral(" Concepto %1 ").arg(i), 1234.5 * scale * (i + 1), 45.6, -2.5 * scale,
                          54.4, 1232 * scale * (i + 1)});
    return list;
}

void rows(benchmark::State& state)
{
    const QList<datos> now = answer(int(state.range(0)), 1);
    QList<datos> before = answer(int(state.range(0)), 0.9);
    std::reverse(before.begin(), before.end());
    const Comparado comparado{before, QStringLiteral("Periodo anterior")};
    const bool compared = state.range(1) != 0;
    for (auto _ : state) {
        QList<FilaTabla> filas = construyeFilasTabla(now, Qt::white, Qt::gray, compared ? &comparado : nullptr);
        ExportTable table = tablaResumen(now, filas, {}, compared ? &before : nullptr);
        benchmark::DoNotOptimize(filas.data());
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(rows)->ArgNames({"records", "compared"})->ArgsProduct({{7, 20000}, {0, 1}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
