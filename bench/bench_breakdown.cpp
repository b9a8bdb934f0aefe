// The breakdown by salesperson of every branch, comparing with the period
// before, against the demo backend on loopback: from the tap (the page made)
// to the last row in, with 1, 4 and 8 requests in flight; the requests sent
// and the longest stall of the interface thread while the rows fill in.
#include "backend/data_source.h"
#include "backend/database_connect.h"
#include "screens/breakdown/desglose_page.h"
#include "stall_meter.h"
#include "support/demo_server.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Five rounds for each number in flight; after sorting, the median printed is the third time.
constexpr int kRounds = 5;

// Every branch, and every salesperson of them, as the home screen would hand them over.
std::optional<BreakdownRequest> solicitud(DataSource& fuente)
{
    QObject context;
    BreakdownRequest s;
    bool listo = false;
    // The branches come first, because their codes joined with '|' form the filter that the
    // salesperson request takes.
    fuente.getSucursales(
        &context,
        [&](QList<sucursales> lista) {
            QStringList codigos;
            for (const sucursales& b : lista) {
                // Codes and names are trimmed, so the joined filter holds no surrounding spaces.
                s.sucursales.append({b.sucursal->trimmed(), b.nombre_sucursal->trimmed()});
                codigos << b.sucursal->trimmed();
            }
            s.filtroSucursales = codigos.join(u'|');
            listo = true;
        },
        [](const BackendFailure& f) { writeFailure(f); });
    if (!waitFor([&] { return listo; }, 15000))
        return std::nullopt;
    // Reset, or the second wait would pass at once on the first request's true.
    listo = false;
    fuente.getVendedores(
        s.filtroSucursales, &context,
        [&](QList<vendedores> lista) {
            for (const vendedores& v : lista)
                s.vendedores.append({v.persona->trimmed(), v.nombre_vendedor->trimmed()});
            listo = true;
        },
        [](const BackendFailure& f) { writeFailure(f); });
    if (!waitFor([&] { return listo; }, 15000))
        return std::nullopt;
    s.concepto = QStringLiteral("Venta");
    s.conceptos = {"Pedidos",         "Clientes atendidos", "Piezas",           "Venta",
                   "Ticket promedio", "Piezas por pedido",  "Venta por cliente"};
    s.filtroVendedores = s.filtroClientes = QStringLiteral("%");
    s.textoSucursales = QStringLiteral("Todas");
    s.textoVendedores = s.textoClientes = QStringLiteral("Todos");
    // If today is day 0, the period runs from day −29 to day 0, and the earlier period from day
    // −59 to day −30: two spans of 30 days that do not overlap.
    s.hasta = QDate::currentDate();
    s.desde = s.hasta.addDays(-29);
    s.hastaAnterior = s.desde.addDays(-1);
    s.desdeAnterior = s.hastaAnterior.addDays(-29);
    s.nombreAnterior = QStringLiteral("Periodo anterior");
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); // "vendedor" saved here, not in the user's file
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvoro"));
    DemoServer demo;
    if (!demo.start()) {
        std::fprintf(stderr, "the demo backend did not start\n");
        return 1;
    }
    DatabaseProvider fuente(demo.origin(), demo.origin());
    const auto s = solicitud(fuente);
    if (!s) {
        std::fprintf(stderr, "no branches or salespeople from the demo backend\n");
        return 1;
    }
    // Saved once, before any round, into the temporary configuration directory set above.
    fuente.guardaDesglose(QStringLiteral("vendedor"));
    std::printf("by salesperson: %lld rows, comparing (each row and its earlier period), %d rounds each\n",
                static_cast<long long>(s->vendedores.size()), kRounds);
    std::printf("%9s %9s %16s %16s %22s\n", "in flight", "requests", "median tap->last", "slowest",
                "longest stall cpu/wall");
    // The number in flight is passed to each page as its last argument.
    for (const int enCurso : {1, 4, 8}) {
        std::vector<qint64> times;
        double stallCpu = 0;
        qint64 stallWall = 0;
        int requests = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Each round gets a fresh meter, and the figures printed keep the worst of the rounds.
            StallMeter stall;
            QElapsedTimer clock;
            stall.start();
            // The clock starts before the page is made, so the time covers the whole path from the
            // tap to the last row.
            clock.start();
            auto* page = new DesglosePage(fuente, *s, nullptr, enCurso);
            page->resize(1280, 900);
            page->show();
            // Waits up to 60 s for the page state to report that every row is finished.
            const bool done = waitFor([&] { return page->state().terminado(); }, 60000);
            QCoreApplication::processEvents(); // the last row painted
            times.push_back(clock.elapsed());
            stall.stop();
            // A round that times out or has any failed row ends the program with exit code 1.
            if (!done || page->state().fallidas() > 0) {
                std::fprintf(stderr, "round %d with %d in flight: %s\n", round, enCurso,
                             done ? "rows failed" : "not finished in 60 s");
                return 1;
            }
            stallCpu = std::max(stallCpu, stall.cpu());
            stallWall = std::max(stallWall, stall.wall());
            // Overwritten on each round, so the count printed is the last round's.
            requests = page->state().enviadas();
            delete page;
        }
        // After sorting, times[size/2] is the median and back() is the slowest round.
        std::sort(times.begin(), times.end());
        std::printf("%9d %9d %13lld ms %13lld ms %12.1f / %lld ms\n", enCurso, requests,
                    static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.back()), stallCpu,
                    static_cast<long long>(stallWall));
    }
    return 0;
}
