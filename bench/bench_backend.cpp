// One backend operation (probe plus request) against the demo backend,
// against curl sending the same two POSTs on new connections.
#include "backend/database_connect.h"
#include "support/demo_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kRounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 40;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double operationMs()
{
    QObject context;
    QEventLoop loop; // not QTest::qWaitFor, which sleeps between its checks
    QElapsedTimer timer;
    timer.start();
    DatabaseProvider::getSucursales(&context, [&](QList<sucursales>) { loop.quit(); },
                                    [&](const BackendFailure& f) { qFatal("%s", qPrintable(f.text)); });
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

double curlMs(const QString& primary)
{
    const QString probe = QStringLiteral(R"({"db_host":"localhost,50243","action":""})");
    const QString request = QStringLiteral(R"({"db_host":"localhost,50243","action":"comboSucursales"})");
    const QStringList common{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                             QStringLiteral("--cacert"), QStringLiteral(DEMO_CA_FILE), QStringLiteral("-H"),
                             QStringLiteral("Content-Type: application/json; charset=utf-8"), QStringLiteral("-H"),
                             QStringLiteral("Connection: close")};
    const QStringList arguments = common + QStringList{QStringLiteral("--data-binary"), probe, primary}
        + QStringList{QStringLiteral("--next")} + common
        + QStringList{QStringLiteral("--data-binary"), request, primary};
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("curl"), arguments) != 0)
        qFatal("curl failed");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DemoServer demo;
    if (!demo.start())
        qFatal("the demo backend did not start");
    const QString host = qEnvironmentVariable("BENCH_HOST", QStringLiteral("localhost"));
    DatabaseProvider::setOrigins(demo.origin(host), demo.origin(host));
    std::freopen("/dev/null", "w", stdout); // the answers are echoed there

    std::vector<double> ours, curl;
    for (int i = 0; i < kRounds + 3; ++i) {
        const double a = operationMs();
        const double b = curlMs(DatabaseProvider::primaryUrl());
        if (i >= 3) { // warm-up rounds left out
            ours.push_back(a);
            curl.push_back(b);
        }
    }
    const double o = median(ours), c = median(curl);
    std::fprintf(stderr, "operation (probe + request), median of %d: %.2f ms\n", kRounds, o);
    std::fprintf(stderr, "curl, the same two POSTs:            %.2f ms\n", c);
    std::fprintf(stderr, "ratio: %.2f\n", o / c);
    return 0;
}
