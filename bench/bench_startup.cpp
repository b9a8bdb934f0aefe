// Start-up of Talvoro against the demo backend on loopback: time to the first
// frame and to the filled summary table, and peak memory, each round as a ratio
// to a minimal Qt Widgets window with twenty labels in Poppins run just after
// it, and to curl sending the six POSTs of the start-up chain; then the
// libraries and fonts Talvoro had mapped at its first frame.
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

// The shared libraries and fonts a running process has mapped, by file name.
QStringList mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.lastIndexOf('/');
        const QString name = QString::fromUtf8(line.mid(slash + 1));
        if (slash >= 0 && (name.contains(QLatin1String(".so")) || name.endsWith(QLatin1String(".ttf"))))
            files << name;
    }
    files.removeDuplicates();
    files.sort();
    return files;
}

struct Run {
    double firstFrameMs = 0;
    double doneMs = 0;
    double peak = 0;
    QStringList mappedAtFirstFrame;
};

// Runs a program until its stderr says "first frame" and, if wanted, its
// stdout carries the summary answer; measures both moments, its peak memory
// and what it had mapped at its first frame. A program that quits at its
// first frame runs under /usr/bin/time, which reports its peak.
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
    if (waitForSummary)
        process.start(program, {});
    else
        process.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("peak %M"), program});
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        process.waitForReadyRead(5);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        if (!result.firstFrameMs && err.contains("first frame")) {
            result.firstFrameMs = timer.nsecsElapsed() / 1e6;
            if (waitForSummary)
                result.mappedAtFirstFrame = mappedFiles(process.processId());
        }
        if (waitForSummary && !result.doneMs && result.firstFrameMs && out.contains("{\"ventas\":")) {
            result.doneMs = timer.nsecsElapsed() / 1e6;
            result.peak = peakMiB(process.processId());
            break;
        }
        if (timer.elapsed() > 30000)
            qFatal("%s did not finish starting", qPrintable(program));
    }
    if (waitForSummary) {
        process.kill();
    } else {
        process.waitForFinished();
        err += process.readAllStandardError();
        result.peak = err.mid(err.lastIndexOf("peak ") + 5).trimmed().toDouble() / 1024.0;
    }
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
    const QString text = dir + QStringLiteral("/text_window");

    std::vector<double> frameRatio, tableRatio, peakRatio;
    QStringList mapped;
    std::printf("round  first frame / text window     filled table / (frame + 1.5 x curl)   peak / text window\n");
    for (int i = 0; i < kRounds + 1; ++i) {
        const Run t = run(talvoro, true);
        const Run w = run(text, false);
        const double c = curlChainMs(demo.origin());
        if (i == 0)
            continue; // warm-up
        frameRatio.push_back(t.firstFrameMs / w.firstFrameMs);
        tableRatio.push_back(t.doneMs / (t.firstFrameMs + 1.5 * c));
        peakRatio.push_back(t.peak / w.peak);
        mapped = t.mappedAtFirstFrame;
        std::printf(
            "%5d  %6.1f / %6.1f ms = %.2f     %6.1f / (%6.1f + 1.5 x %5.1f) = %.2f      %5.1f / %5.1f MiB = %.2f\n", i,
            t.firstFrameMs, w.firstFrameMs, frameRatio.back(), t.doneMs, t.firstFrameMs, c, tableRatio.back(), t.peak,
            w.peak, peakRatio.back());
    }
    std::printf("median first frame ratio %.2f (target <= 1.3), filled table ratio %.2f (target <= 0.9), "
                "peak memory ratio %.2f (target <= 1.8)\n",
                median(frameRatio), median(tableRatio), median(peakRatio));
    std::printf("mapped by Talvoro at its first frame (%lld files): %s\n", static_cast<long long>(mapped.size()),
                qPrintable(mapped.join(QLatin1String(" "))));
    return 0;
}
