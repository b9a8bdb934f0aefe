// A range-slider move over three years of weeks: from the reported change to
// the chart redrawn.
#include "screens/charts/graficas_page.h"
#include "screens/charts/line_chart_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QList<datosGraficas> threeYears()
{
    QList<datosGraficas> list;
    for (int i = 0; i < 160; ++i) {
        const QDate start = QDate(2023, 12, 31).addDays(7 * i);
        const std::string json = R"({"fecha_inicio":{"date":")" + start.toString(Qt::ISODate).toStdString()
            + R"( 00:00:00.000000"},"fecha_termino":")" + start.addDays(6).toString(Qt::ISODate).toStdString()
            + R"(","valor_app":")" + std::to_string(20000 + (i * 7919) % 9000) + R"(","valor_tradicional":")"
            + std::to_string(90000 + (i * 104729) % 40000) + R"("})";
        list.append(datosGraficas::fromJson(ordered_json::parse(json)));
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GraficasPage page({QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                      nullptr, QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::LocalTime));
    page.resize(1280, 800);
    page.show();
    page.aplicaRespuesta(threeYears());
    auto* chart = page.findChild<LineChartView*>();
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        // Alternate between a wide and a narrow window of weeks, as a drag would.
        const QDateTime start = QDateTime(QDate(2024, 1, 7).addDays(7 * (i % 40)), QTime(10, 0), Qt::LocalTime);
        const QDateTime end = QDateTime(QDate(2026, 12, 1).addDays(-7 * (i % 30)), QTime(10, 0), Qt::LocalTime);
        QElapsedTimer timer;
        timer.start();
        page.cambiaRango(start, end);
        QCoreApplication::sendPostedEvents(); // the chart's layout follows the new axis range
        chart->viewport()->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("slider move to chart redrawn, 160 weeks: median %.2f ms, 95th percentile %.2f ms, max %.2f ms (target < 16 ms)\n",
                times[times.size() / 2], times[times.size() * 95 / 100], times.back());
    return 0;
}
