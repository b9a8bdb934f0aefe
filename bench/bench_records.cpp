// Reading answers from bytes to records, against a bare parse of the same bytes
// with the same JSON reader.
#include "backend/answer_decoding.h"
#include "backend/answer_json.h"
#include "backend/record_reading.h"
#include "base/local_time.h"

#include <benchmark/benchmark.h>

namespace {

// A clients answer with count objects. i % 3 == 0 gives a null nombre_comercial, so i = 0 is null
// and i = 1 and i = 2 carry a string.
QByteArray clientsAnswer(int count)
{
    std::string json = R"({"clientes":[)";
    for (int i = 0; i < count; ++i) {
        // A comma goes before every element except the first.
        if (i)
            json += ',';
        json += R"({"cliente":)" + std::to_string(100000 + i) + R"(,"nombre_cliente":"CLIENTE PEÑA Y MÉNDEZ )"
            + std::to_string(i) + R"(","nombre_comercial":)" + (i % 3 ? R"("Abarrotes del Norte")" : "null") + '}';
    }
    json += "]}";
    return QByteArray::fromStdString(json);
}

// A chart answer with count weekly entries. Entry i starts 7·i days after the start date and ends
// 6 days later. fecha_inicio is an object with date and timezone fields, and fecha_termino is a
// plain date string. Both values are decimal strings, for example "1001.50" and "25003.25" for i =
// 1.
QByteArray weeksAnswer(int count)
{
    std::string json = R"({"datos_grafica":[)";
    QDate start(2023, 12, 31);
    for (int i = 0; i < count; ++i) {
        const QDate from = start.addDays(7 * i);
        if (i)
            json += ',';
        json += R"({"fecha_inicio":{"date":")" + from.toString(Qt::ISODate).toStdString()
            + R"( 00:00:00.000000","timezone_type":3,"timezone":"America/Mexico_City"},"fecha_termino":")"
            + from.addDays(6).toString(Qt::ISODate).toStdString() + R"(","valor_app":")" + std::to_string(1000 + i)
            + R"(.50","valor_tradicional":")" + std::to_string(25000 + 3 * i) + R"(.25"})";
    }
    json += "]}";
    return QByteArray::fromStdString(json);
}

// The baseline parses the bytes into an ordered_json tree and nothing more. DoNotOptimize keeps
// the tree from being discarded unbuilt, and the bytes processed give a throughput figure
// comparable with toRecords.
void bareParse(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(bytes.begin(), bytes.end()));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Each iteration takes the full path: decode the bytes as UTF-8, parse them, then read the array
// under key into records. The gap between this and bareParse over the same bytes is the cost of
// decoding and building records.
template <class Record>
void toRecords(benchmark::State& state, const QByteArray& bytes,
               QList<Record> (*read)(const ordered_json&, const char*), const char* key)
{
    for (auto _ : state) {
        const std::string text = answer_decoding::decode(bytes, answer_decoding::Charset::Utf8);
        benchmark::DoNotOptimize(read(answer_json::parseJson(text), key));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Built once during static initialisation, before main, so generating the answers is never timed.
const QByteArray kClients = clientsAnswer(100000);
const QByteArray kWeeks = weeksAnswer(5000);

} // namespace

BENCHMARK_CAPTURE(bareParse, clientes_100000, kClients)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toRecords, clientes_100000, kClients, &record_reading::fromAnswer<clientes>, "clientes")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareParse, datosGraficas_5000, kWeeks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toRecords, datosGraficas_5000, kWeeks, &record_reading::fromAnswer<datosGraficas>, "datos_grafica")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    pinLocalTimeZone(); // as the application does at start
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
