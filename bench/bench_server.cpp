// Requests per second the demo backend answers for each action, with 1, 8
// and 32 clients at once, each on its own kept-alive HTTPS connection; then
// the server's memory after eight bodies of 1 MiB of "[" at once, and its
// time for one body of 1 MiB of keys.
// usage: bench_server [ACTION...|deepJson|manyKeys]; BENCH_SECONDS sets the time per figure.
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

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const double kSeconds
    = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariable("BENCH_SECONDS").toDouble() : 5.0;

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
            client.set_tcp_nodelay(true);                                 // headers and body go in separate writes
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
    std::fprintf(stdout,
                 "deep JSON, 8 x 1 MiB of '[' at once: %d refused; server RSS %.1f MiB before, %.1f after,"
                 " peak %.1f\n",
                 refused.load(), before, after, std::max(peak, peakBefore));
}

// The server process's processor time so far, user and system, in seconds.
double processorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields 14 and 15 (utime, stime) follow the command name, which may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

void manyKeys(const DemoServer& demo)
{
    // Keys of up to three letters and digits keep the body under the 1 MiB a request may have.
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string body = R"({"action":"")";
    for (int i = 1; i < 130000; ++i) {
        std::string key;
        for (int n = i; n > 0; n /= 62)
            key += digits[n % 62];
        body += ",\"" + key + "\":0";
    }
    body += '}';
    httplib::SSLClient client("127.0.0.1", demo.port());
    client.set_ca_cert_path(DEMO_CA_FILE);
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(120);
    const double before = processorSeconds(demo.processId());
    const auto start = Clock::now();
    const auto answer = client.Post("/talvoro.php", body, "application/json");
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    std::fprintf(stdout, "130,000 keys in %.2f MiB: status %d after %.3f s; server processor time %.3f s\n",
                 body.size() / 1048576.0, answer ? answer->status : 0, elapsed.count(),
                 processorSeconds(demo.processId()) - before);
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
    if (chosen.isEmpty() || chosen.contains(QLatin1String("manyKeys")))
        manyKeys(demo);
    return 0;
}
