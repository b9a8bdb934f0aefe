// The charts screen's first open, each round in a fresh process: from the
// module's load to the first painted chart of 155 weeks, the answer coming
// from a scripted backend on loopback. This program links none of the screen's
// code, so the module and what it pulls in load when the screen opens.
#include "shell/charts_loader.h"
#include "support/scripted_backend.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRounds = 9;

std::string weeks(int count)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        const QDate start = QDate(2023, 12, 31).addDays(7 * i);
        list.push_back({{"fecha_inicio", start.toString(Qt::ISODate).toStdString()},
                        {"fecha_termino", start.addDays(6).toString(Qt::ISODate).toStdString()},
                        {"valor_app", std::to_string(20000 + (i * 7919) % 9000)},
                        {"valor_tradicional", std::to_string(90000 + (i * 104729) % 40000)}});
    }
    return nlohmann::ordered_json{{"datos_grafica", list}}.dump();
}

// Paints the chart at its first paint (it shows once the weeks are in) and
// notes the moment after the painting.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) { }
    QWidget* chart = nullptr;
    qint64 paintedAt = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || paintedAt || !chart || (watched != chart && watched->parent() != chart))
            return false;
        watched->event(event);
        paintedAt = clock_.nsecsElapsed();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

private:
    const QElapsedTimer& clock_;
};

// One round: prints "<open ms> <painted ms>", both from the module's load.
int round()
{
    ScriptedBackend backend;
    backend.answer("graficas", weeks(155));
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QElapsedTimer clock;
    FirstPaint watcher(clock);
    qApp->installEventFilter(&watcher);
    QString failure;
    const std::function<void()> volver = [] {};
    clock.start();
    QWidget* page = charts_loader::open(
        backend, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")}, volver,
        &window, &failure);
    const qint64 opened = clock.nsecsElapsed();
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    for (QWidget* child : page->findChildren<QWidget*>())
        if (child->accessibleName() == QStringLiteral("Gráfica semanal"))
            watcher.chart = child;
    page->resize(window.size());
    page->show();
    QTimer::singleShot(15000, qApp, &QCoreApplication::quit);
    qApp->exec();
    if (!watcher.paintedAt)
        return 1;
    std::printf("%.2f %.2f\n", opened / 1e6, watcher.paintedAt / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && std::strcmp(argv[1], "round") == 0) {
        QApplication app(argc, argv);
        return round();
    }
    QCoreApplication app(argc, argv);
    std::vector<double> opens, paints;
    for (int i = 0; i < kRounds; ++i) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("round")});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "round %d failed\n", i);
            return 1;
        }
        const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
        opens.push_back(figures.value(0).toDouble());
        paints.push_back(figures.value(1).toDouble());
    }
    std::sort(opens.begin(), opens.end());
    std::sort(paints.begin(), paints.end());
    std::printf("charts screen's first open, 155 weeks: module loaded and page made in %.1f ms (median), "
                "first chart painted at %.1f ms (median; min %.1f, max %.1f), answer on loopback included\n",
                opens[opens.size() / 2], paints[paints.size() / 2], paints.front(), paints.back());
    return 0;
}
