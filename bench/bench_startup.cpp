// Start-up of Talvoro against the demo backend on loopback: time to the first
// frame and to the filled summary table, and peak memory; against two minimal
// Qt Widgets windows, one without text and one with twenty labels in Poppins,
// and curl sending the six POSTs of the start-up chain.
#include "curl_posts.h"
#include "support/demo_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 9;

// Peak resident memory of a running process, in MiB.
double peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Run {
    double firstFrameMs = 0;
    double doneMs = 0;
    double peak = 0;
};

// Runs a program until its stderr says "first frame" and, if wanted, its
// stdout carries the summary answer; measures both moments and its peak memory.
Run run(const QString& program, bool waitForSummary)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TALVORO_TRACE_STARTUP"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    Run result;
    QElapsedTimer timer;
    QByteArray out, err;
    timer.start();
    process.start(program, {});
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        process.waitForReadyRead(5);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        if (!result.firstFrameMs && err.contains("first frame"))
            result.firstFrameMs = timer.nsecsElapsed() / 1e6;
        if (!result.doneMs && result.firstFrameMs && (!waitForSummary || out.contains("{\"ventas\":"))) {
            result.doneMs = timer.nsecsElapsed() / 1e6;
            result.peak = peakMiB(process.processId());
            break;
        }
        if (timer.elapsed() > 30000)
            qFatal("%s did not finish starting", qPrintable(program));
    }
    process.kill();
    process.waitForFinished();
    return result;
}

// The six POSTs of the start-up chain: a probe before each of the three requests.
double curlChainMs(const QString& origin)
{
    QStringList bodies;
    for (const char* action : {"comboSucursales", "comboVendedoresSucursales", "consultaVentasX"})
        bodies << QStringLiteral(R"({"db_host":"localhost,50243","action":""})")
               << QStringLiteral(R"({"db_host":"localhost,50243","action":"%1","sucursales":"01",)"
                                 R"("vendedores":"%","clientes":"%","inicio":"20261208","termino":"20261215"})")
                      .arg(QLatin1String(action));
    return curlPostsMs(origin + QStringLiteral("/phpapi/talvoro.php"), bodies);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DemoServer demo;
    // On the port of the origin built into Talvoro.
    const int port = QUrl(QStringLiteral(TALVORO_PRIMARY_ORIGIN)).port(443);
    if (!demo.start(port))
        qFatal("the demo backend did not start on port %d (is another one running?)", port);

    const QString dir = QCoreApplication::applicationDirPath();
    const QString talvoro = dir + QStringLiteral("/../Talvoro");
    const QString minimal = dir + QStringLiteral("/minimal_window");
    const QString text = dir + QStringLiteral("/text_window");

    std::vector<double> firstFrame, table, peak, minimalFrame, textFrame, curl;
    for (int i = 0; i < kRounds + 1; ++i) {
        const Run t = run(talvoro, true);
        const Run m = run(minimal, false);
        const Run w = run(text, false);
        const double c = curlChainMs(demo.origin());
        if (i == 0)
            continue; // warm-up
        firstFrame.push_back(t.firstFrameMs);
        table.push_back(t.doneMs);
        peak.push_back(t.peak);
        minimalFrame.push_back(m.firstFrameMs);
        textFrame.push_back(w.firstFrameMs);
        curl.push_back(c);
    }
    // The minimal program quits at its first frame: its peak comes from a separate run under /usr/bin/time.
    QProcess timed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    timed.setProcessEnvironment(environment);
    timed.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("peak %M"), minimal});
    timed.waitForFinished();
    const QByteArray report = timed.readAllStandardError();
    const double minimalPeakMiB = report.mid(report.lastIndexOf("peak ") + 5).trimmed().toDouble() / 1024.0;

    const double f = median(firstFrame), t = median(table), p = median(peak), mf = median(minimalFrame),
                 tf = median(textFrame), c = median(curl);
    std::printf("Talvoro first frame       %8.1f ms   text window    %8.1f ms   ratio %.2f (target <= 1.3)\n", f, tf, f / tf);
    std::printf("Talvoro first frame       %8.1f ms   window without text %8.1f ms   ratio %.2f\n", f, mf, f / mf);
    std::printf("Talvoro table filled      %8.1f ms   first frame + 1.5 x curl six POSTs (%.1f ms) = %.1f ms   ratio %.2f (target <= 0.9)\n",
                t, c, f + 1.5 * c, t / (f + 1.5 * c));
    std::printf("Talvoro peak memory       %8.1f MiB  window without text %8.1f MiB  ratio %.2f (target <= 2)\n", p,
                minimalPeakMiB, p / minimalPeakMiB);
    return 0;
}
