// One backend operation (probe plus request) against the demo backend,
// against curl sending the same two POSTs on new connections.
#include "backend/database_connect.h"
#include "curl_posts.h"
#include "support/demo_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An unset, zero or non-numeric BENCH_ROUNDS gives 40 rounds; it is read once, when the program
// starts.
const int kRounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 40;

// Times one getSucursales from the call to its completion. The local event loop runs until the
// success callback quits it, and any failure ends the program through qFatal.
double operationMs(DatabaseProvider& provider)
{
    QObject context;
    QEventLoop loop; // not QTest::qWaitFor, which sleeps between its checks
    QElapsedTimer timer;
    timer.start();
    provider.getSucursales(
        &context, [&](QList<sucursales>) { loop.quit(); },
        [&](const BackendFailure& f) { qFatal("%s", qPrintable(f.text)); });
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

double curlMs(const QString& primary)
{
    // Two bodies, an empty action and then comboSucursales, so curl repeats the operation's probe
    // and request.
    return curlPostsMs(primary,
                       {QStringLiteral(R"({"db_host":"localhost,50243","action":""})"),
                        QStringLiteral(R"({"db_host":"localhost,50243","action":"comboSucursales"})")});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DemoServer demo;
    if (!demo.start())
        qFatal("the demo backend did not start");
    const QString host = qEnvironmentVariable("BENCH_HOST", QStringLiteral("localhost"));
    DatabaseProvider provider(demo.origin(host), demo.origin(host));
    std::freopen("/dev/null", "w", stdout); // the answers are echoed there

    std::vector<double> ours, curl;
    // Three extra rounds run first and are dropped: 40 rounds make 43 runs. Each round times the
    // provider and then curl, so both see the same conditions.
    for (int i = 0; i < kRounds + 3; ++i) {
        const double a = operationMs(provider);
        const double b = curlMs(provider.primaryUrl());
        if (i >= 3) { // warm-up rounds left out
            ours.push_back(a);
            curl.push_back(b);
        }
    }
    const double o = median(ours), c = median(curl);
    // Results go to stderr, since stdout now points at /dev/null.
    std::fprintf(stderr, "operation (probe + request), median of %d: %.2f ms\n", kRounds, o);
    std::fprintf(stderr, "curl, the same two POSTs:            %.2f ms\n", c);
    // A ratio above 1 means the operation took longer than curl's two POSTs.
    std::fprintf(stderr, "ratio: %.2f\n", o / c);
    return 0;
}
