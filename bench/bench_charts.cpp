// Over three years of weeks: a range-slider move from the reported change to
// the chart redrawn, with and without last year's lines; "Año anterior"
// turned on and off; a week chosen from the keyboard.
#include "screens/charts/graficas_page.h"
#include "screens/charts/line_chart_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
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

    // Each step timed from the change it makes to the chart redrawn.
    const auto measure = [&](const char* what, int count, const std::function<void(int)>& step) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            step(i);
            QCoreApplication::sendPostedEvents(); // the chart's layout follows the change
            chart->viewport()->repaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("%s, 160 weeks: median %.2f ms, 95th percentile %.2f ms, max %.2f ms (target < 16 ms)\n", what,
                    times[times.size() / 2], times[times.size() * 95 / 100], times.back());
    };
    // Alternate between a wide and a narrow window of weeks, as a drag would.
    const auto sliderMove = [&](int i) {
        page.cambiaRango(QDateTime(QDate(2024, 1, 7).addDays(7 * (i % 40)), QTime(10, 0), Qt::LocalTime),
                         QDateTime(QDate(2026, 12, 1).addDays(-7 * (i % 30)), QTime(10, 0), Qt::LocalTime));
    };
    const auto weekStep = [&](int i) { page.state().mueveSemana(i % 20 < 10 ? -1 : 1); };

    measure("slider move to chart redrawn", 200, sliderMove);
    measure("week chosen from the keyboard to chart and table redrawn", 200, weekStep);
    measure("\"Año anterior\" on or off to chart and table redrawn", 40,
            [&](int) { page.state().tocaAnioAnterior(); });
    page.state().tocaAnioAnterior(); // on from here
    measure("slider move to chart redrawn, last year on", 200, sliderMove);
    measure("week chosen from the keyboard to chart and table redrawn, last year on", 200, weekStep);
    return 0;
}
