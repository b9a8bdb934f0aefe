// Requests per second the demo backend answers for each action, with 1, 8
// and 32 clients at once, each on its own kept-alive HTTPS connection; then
// the server's memory after eight bodies of 1 MiB of "[" at once.
// usage: bench_server [ACTION...|deepJson]; BENCH_SECONDS sets the time per figure.
#include "support/demo_server.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const double kSeconds = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariable("BENCH_SECONDS").toDouble() : 5.0;

struct Action {
    const char* name;
    const char* body;
};

// The whole-year figures are the heaviest queries the program sends.
const Action kActions[] = {
    {"comboSucursales", R"({"db_host":"localhost,50243","action":"comboSucursales"})"},
    {"comboVendedoresSucursales",
     R"({"db_host":"localhost,50243","action":"comboVendedoresSucursales","sucursales":"%"})"},
    {"consultaClientesSucursales",
     R"({"db_host":"localhost,50243","action":"consultaClientesSucursales","sucursales":"%","valor":"%Peña%"})"},
    {"consultaVentasX",
     R"({"db_host":"localhost,50243","action":"consultaVentasX","sucursales":"%","vendedores":"%","clientes":"%",)"
     R"("inicio":"20250101","termino":"20251231"})"},
    {"graficas",
     R"({"db_host":"localhost,50243","action":"graficas","sucursales":"%","vendedores":"%","tipo":"Venta",)"
     R"("inicio":"20250101","termino":"20251231"})"},
};

// Answers per second from `clients` threads posting the body back to back.
double requestsPerSecond(int port, const Action& action, int clients)
{
    std::atomic<long> answered = 0, failed = 0;
    std::atomic<bool> go = false;
    Clock::time_point end;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            httplib::SSLClient client("127.0.0.1", port);
            client.set_ca_cert_path(DEMO_CA_FILE);
            client.enable_server_certificate_verification(true);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true); // headers and body go in separate writes
            client.Post("/talvoro.php", action.body, "application/json"); // connect before timing
            while (!go)
                std::this_thread::yield();
            while (Clock::now() < end) {
                const auto answer = client.Post("/talvoro.php", action.body, "application/json");
                (answer && answer->status == 200 ? answered : failed)++;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSeconds));
    go = true;
    for (std::thread& t : threads)
        t.join();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (failed)
        std::fprintf(stderr, "%s: %ld requests failed\n", action.name, failed.load());
    return answered / elapsed.count();
}

// The server process's resident and peak memory in MiB, from /proc.
std::pair<double, double> residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return {rss, peak};
}

void deepJson(const DemoServer& demo)
{
    const std::string brackets(1 << 20, '[');
    const auto [before, peakBefore] = residentMiB(demo.processId());
    std::vector<std::thread> threads;
    std::atomic<int> refused = 0;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            httplib::SSLClient client("127.0.0.1", demo.port());
            client.set_ca_cert_path(DEMO_CA_FILE);
            client.enable_server_certificate_verification(true);
            const auto answer = client.Post("/talvoro.php", brackets, "application/json");
            if (answer && answer->status == 400)
                ++refused;
        });
    }
    for (std::thread& t : threads)
        t.join();
    const auto [after, peak] = residentMiB(demo.processId());
    std::fprintf(stdout, "deep JSON, 8 x 1 MiB of '[' at once: %d refused; server RSS %.1f MiB before, %.1f after,"
                         " peak %.1f\n", refused.load(), before, after, std::max(peak, peakBefore));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DemoServer demo;
    if (!demo.start())
        qFatal("the demo backend did not start");
    const int port = demo.port();
    std::fprintf(stdout, "requests per second, %.1f s per figure\n", kSeconds);
    std::fprintf(stdout, "%-28s %10s %10s %10s\n", "action", "1 client", "8", "32");
    const QStringList chosen = app.arguments().mid(1); // action names; none runs all
    for (const Action& action : kActions) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(action.name)))
            continue;
        std::fprintf(stdout, "%-28s", action.name);
        for (const int clients : {1, 8, 32})
            std::fprintf(stdout, " %10.0f", requestsPerSecond(port, action, clients));
        std::fprintf(stdout, "\n");
        std::fflush(stdout);
    }
    if (chosen.isEmpty() || chosen.contains(QLatin1String("deepJson")))
        deepJson(demo);
    return 0;
}
