// The charts screen's drawing: a range-slider move from the reported change to
// the chart redrawn, with and without last year's lines; "Año anterior" turned
// on and off; a week chosen from the keyboard; then, with last year on, one
// full repaint of the chart and the trackball moved one week (from the
// keyboard, which chooses that week too, and by a tap), over three and over
// ten years of weeks.
#include "screens/charts/graficas_page.h"
#include "screens/charts/line_chart_view.h"
#include "support/scripted_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QList<datosGraficas> weeks(int count)
{
    QList<datosGraficas> list;
    for (int i = 0; i < count; ++i) {
        const QDate start = QDate(2023, 12, 31).addDays(7 * i);
        const std::string json = R"({"fecha_inicio":{"date":")" + start.toString(Qt::ISODate).toStdString()
            + R"( 00:00:00.000000"},"fecha_termino":")" + start.addDays(6).toString(Qt::ISODate).toStdString()
            + R"(","valor_app":")" + std::to_string(20000 + (i * 7919) % 9000) + R"(","valor_tradicional":")"
            + std::to_string(90000 + (i * 104729) % 40000) + R"("})";
        list.append(datosGraficas::fromJson(ordered_json::parse(json)));
    }
    return list;
}

// The median, 95th percentile and largest of the times, in milliseconds.
void printTimes(const QString& what, std::vector<double> times, const char* target)
{
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.2f ms, 95th percentile %.2f ms, max %.2f ms (target %s)\n", qPrintable(what),
                times[times.size() / 2], times[times.size() * 95 / 100], times.back(), target);
}

// A page of that many weeks, "hoy" in the last of them, answered here and not by a backend.
struct Page {
    explicit Page(int count)
        : page(nadie, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
               nullptr, QDateTime(QDate(2023, 12, 31).addDays(7 * (count - 1) + 3), QTime(12, 0), Qt::LocalTime))
    {
        page.resize(1280, 800);
        page.show();
        page.state().aplicaRespuesta(weeks(count));
        chart = page.findChild<LineChartView*>();
        QCoreApplication::processEvents();
    }
    void repaint() { chart->repaint(); }
    // The chart laid out and drawn afresh, not from the drawing it keeps.
    void fullRepaint()
    {
        chart->setChart(chart->chart());
        chart->repaint();
    }

    ScriptedSource nadie;
    GraficasPage page;
    LineChartView* chart;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        Page three(160);
        GraficasPage& page = three.page;
        // Each step timed from the change it makes to the chart redrawn.
        const auto measure = [&](const char* what, int count, const std::function<void(int)>& step) {
            std::vector<double> times;
            for (int i = 0; i < count; ++i) {
                QElapsedTimer timer;
                timer.start();
                step(i);
                QCoreApplication::sendPostedEvents(); // the chart's layout follows the change
                three.repaint();
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
            printTimes(QStringLiteral("%1, 160 weeks").arg(QLatin1String(what)), times, "< 16 ms");
        };
        // Alternate between a wide and a narrow window of weeks, as a drag would.
        const auto sliderMove = [&](int i) {
            page.state().cambiaRango(QDateTime(QDate(2024, 1, 7).addDays(7 * (i % 40)), QTime(10, 0), Qt::LocalTime),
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
    }

    // Every week in view, last year on.
    for (const int count : {155, 520}) {
        Page whole(count);
        ChartsState& state = whole.page.state();
        state.tocaAnioAnterior();
        state.cambiaRango(state.fechaMinima(), state.fechaMaxima());
        QCoreApplication::processEvents();
        std::vector<double> times;
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer timer;
            timer.start();
            whole.fullRepaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        printTimes(QStringLiteral("one full repaint, %1 weeks, last year on").arg(count), times, "<= 0.5x before");

        // The trackball one week on: Right on the focused chart.
        whole.chart->setFocus();
        state.tocaFila(0);
        whole.chart->setTrackball(int(state.indiceElegido()));
        QCoreApplication::processEvents();
        times.clear();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(whole.chart, i % 20 < 10 ? Qt::Key_Left : Qt::Key_Right);
            QCoreApplication::sendPostedEvents();
            whole.repaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        printTimes(QStringLiteral("trackball moved one week, %1 weeks, last year on").arg(count), times, "<= 4 ms");

        // A tap on another week's point: the trackball alone moves, the chosen week stays.
        times.clear();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer timer;
            timer.start();
            whole.chart->setTrackball(count / 2 + i % 10);
            QCoreApplication::sendPostedEvents();
            whole.repaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        printTimes(QStringLiteral("trackball moved by a tap, %1 weeks, last year on").arg(count), times, "<= 4 ms");
    }
    return 0;
}
