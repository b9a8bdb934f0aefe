// The charts screen: the week model, the creation steps and the query, escala
// and the stretch rule, the axis labels, sorting, the chosen week, last year
// beside this one, on a scripted backend, and the page driven from the home
// screen against the demo backend.
#include "backend/database_connect.h"
#include "export/export_table.h"
#include "print/report.h"
#include "screens/charts/graficas_page.h"
#include "screens/charts/line_chart_view.h"
#include "screens/charts/logic/chart_drawing.h"
#include "screens/charts/logic/chart_weeks.h"
#include "screens/charts/logic/weeks_report.h"
#include "screens/charts/pie_chart_view.h"
#include "screens/charts/range_slider.h"
#include "screens/home/home_page.h"
#include "screens/home/summary_table.h"
#include "shell/my_app.h"
#include "support/demo_server.h"
#include "support/scripted_backend.h"
#include "support/scripted_source.h"
#include "support/time_zone.h"
#include "widgets/alert_overlay.h"

#include "support/screen_fixtures.h"

#include <nlohmann/json.hpp>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace chart_weeks;

namespace {

// Midnight UTC on the given day, the form the week functions are compared against; weekAlignment
// checks the time spec on its own because QDateTime equality compares instants only.
QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// Noon local time by default, so the calendar date stays the same when shifted by up to eleven
// hours either way; the pages take their "today" in this form.
QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

using WeekValues = QList<QPair<double, double>>;

// 54 weeks: the first year's 52 at (100, 900), then two 20 % above them.
WeekValues twoYearsAndTwoWeeks()
{
    // Week 52 is the first with a week 52 weeks earlier (52 − 52 = 0), so weeks 52 and 53 compare
    // 120 against 100 and 1,080 against 900, a rise of 20 % on each channel and on their sum,
    // 1,200 against 1,000.
    WeekValues values;
    for (int n = 0; n < 54; ++n)
        values.append(n < 52 ? qMakePair(100.0, 900.0) : qMakePair(120.0, 1080.0));
    return values;
}

// Weeks from Sunday 2023-12-31 on, with the given values (app, tradicional).
QList<datosGraficas> weeks(const QList<QPair<double, double>>& values)
{
    QList<datosGraficas> list;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Week i starts 7·i days after Sunday 2023-12-31 and ends six days later on the Saturday;
        // for i = 2 that is 2024-01-14 to 2024-01-20.
        const QString start = QDate(2023, 12, 31).addDays(7 * i).toString(Qt::ISODate);
        const QString end = QDate(2023, 12, 31).addDays(7 * i + 6).toString(Qt::ISODate);
        // The start date goes in nested under "date" with a midnight time, while the end is a
        // plain date string, and every figure is a quoted string from std::to_string with six
        // decimals, e.g. "300.000000"; datosGraficas::fromJson reads this shape.
        const std::string json = R"({"fecha_inicio":{"date":")" + start.toStdString()
            + R"( 00:00:00.000000"},)"
              R"("fecha_termino":")"
            + end.toStdString() + R"(","valor_app":")" + std::to_string(values[i].first) + R"(","valor_tradicional":")"
            + std::to_string(values[i].second) + R"("})";
        // ordered_json::parse throws on malformed text, so a slip in the string above fails the
        // case at once instead of giving an empty week.
        list.append(datosGraficas::fromJson(ordered_json::parse(json)));
    }
    return list;
}

// The same weeks as the backend's answer: (week number from 2023-12-31, app, tradicional).
std::string weeksAnswer(const QList<std::tuple<int, double, double>>& values)
{
    // Unlike weeks(), the start here is a plain ISO date with no time, and the list is wrapped
    // under "datos_grafica" as a whole reply for the scripted backend; {0, 300, 10} becomes the
    // week 2023-12-31 to 2024-01-06 with Aplicación "300.000000" and Tradicional "10.000000".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [week, app, tradicional] : values)
        list.push_back(
            {{"fecha_inicio", QDate(2023, 12, 31).addDays(7 * week).toString(Qt::ISODate).toStdString()},
             {"fecha_termino", QDate(2023, 12, 31).addDays(7 * week + 6).toString(Qt::ISODate).toStdString()},
             {"valor_app", std::to_string(app)},
             {"valor_tradicional", std::to_string(tradicional)}});
    return nlohmann::ordered_json{{"datos_grafica", list}}.dump();
}

// Returns the first visible tool button whose accessible name matches exactly, or nullptr; a
// stretched legend item carries its factor in its name (see stretchIsExplained), so plain
// "Aplicación" does not find it while the stretch lasts.
QToolButton* buttonNamed(QWidget* page, const QString& name)
{
    for (auto* button : page->findChildren<QToolButton*>())
        if (button->accessibleName() == name && button->isVisible())
            return button;
    return nullptr;
}

// QTRY_VERIFY returns from the function it sits in when it fails, which works only in a void
// function, so it runs inside an immediately called lambda; on timeout dialog stays nullptr and
// each caller's QVERIFY(dialog) reports it. The dialog is found by its object name.
QFileDialog* saveDialog(QWidget* page)
{
    QFileDialog* dialog = nullptr;
    [&] { QTRY_VERIFY((dialog = page->findChild<QFileDialog*>(QStringLiteral("dialogoGuardar")))); }();
    return dialog;
}

// One row per zone where our users are, and UTC.
void addTimeZoneRows()
{
    // Shared by the _data functions whose cases must give the same dates in every zone; each row
    // is named after its zone, which the case then sets through ScopedTimeZone.
    QTest::addColumn<QByteArray>("zone");
    for (const char* zone : {"America/Mexico_City", "America/Tijuana", "UTC"})
        QTest::newRow(zone) << QByteArray(zone);
}

// Eleven weeks, 2023-12-31 to 2024-03-16, the "Tradicional" channel five times the larger.
QList<datosGraficas> elevenWeeks()
{
    // Aplicación runs 1,000 to 27,000 in steps of 2,600 and Tradicional 5,000 to 145,000 in steps
    // of 14,000; the last week, i = 10, ends on 2023-12-31 + 76 days, 2024-03-16.
    QList<QPair<double, double>> values;
    for (int i = 0; i < 11; ++i)
        values.append({1000.0 + 2600 * i, 5000.0 + 14000 * i});
    return weeks(values);
}

// Pixels that differ between two pictures of the same size.
int differingPixels(const QImage& a, const QImage& b)
{
    // Both pictures are converted to RGB32 so each pixel compares as one 32-bit value whatever the
    // grab's own format; a size mismatch counts every pixel of the first as differing, so a
    // changed size can never pass as a match.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return x.width() * x.height();
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            count += x.pixel(column, row) != y.pixel(column, row);
    return count;
}

} // namespace

// Each private slot is a QtTest case run in declaration order; initTestCase runs once, init before
// every case, and each _data function feeds rows to the case of the same name. The cases share
// backend_, whose answer and request log init resets.
class GraficasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every case that writes a file puts it under home_, so a temporary directory that could
        // not be made stops the whole run before any case.
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
        // Queries go to a scripted backend that records them and answers no week.
        backend_ = std::make_unique<ScriptedBackend>();
    }

    void init()
    {
        // The default answer is an empty week list, so a case that sets its own answer (an error,
        // or real weeks) never leaks it into the next case; forget() clears the request log, so
        // creationSteps counts only the query its own page made.
        backend_->answer("graficas", R"({"datos_grafica":[]})");
        backend_->forget();
    }

    void weekAlignment_data()
    {
        // aDomingo goes back to the Sunday on or before the date and aSabado forward to the
        // Saturday on or after it: Wednesday 2025-03-12 gives 2025-03-09 and 2025-03-15, and a
        // date already on that Sunday or Saturday stays put. The wrap rows cross a month and a
        // year: Thursday 2025-01-02 goes back to Sunday 2024-12-29.
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("sunday");
        QTest::addColumn<QDateTime>("saturday");
        QTest::newRow("wednesday") << utc(2025, 3, 12) << utc(2025, 3, 9) << utc(2025, 3, 15);
        QTest::newRow("sunday") << utc(2025, 3, 16) << utc(2025, 3, 16) << utc(2025, 3, 22);
        QTest::newRow("saturday") << utc(2025, 3, 15) << utc(2025, 3, 9) << utc(2025, 3, 15);
        QTest::newRow("month wrap") << utc(2025, 3, 1) << utc(2025, 2, 23) << utc(2025, 3, 1);
        QTest::newRow("year wrap") << utc(2025, 1, 2) << utc(2024, 12, 29) << utc(2025, 1, 4);
        // A local Sunday at noon comes back unchanged, time and spec included, while its Saturday
        // is still a UTC midnight, so the two functions do not share a time spec.
        QTest::newRow("local sunday kept") << local(2025, 3, 16) << local(2025, 3, 16) << utc(2025, 3, 22);
    }
    void weekAlignment()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, sunday);
        QFETCH(QDateTime, saturday);
        QCOMPARE(aDomingo(date), sunday);
        // Specs are compared apart because under the UTC zone this case runs in a local and a UTC
        // moment can be equal while their specs differ.
        QCOMPARE(aDomingo(date).timeSpec(), sunday.timeSpec());
        QCOMPARE(aSabado(date), saturday);
        QCOMPARE(aSabado(date).timeSpec(), Qt::UTC);
    }

    void dateNormalisation()
    {
        // fechaUtc carries days and months that are out of range: day 0 is the last day of the
        // month before (2025-03-00 → 2025-02-28), day −1 the day before that (2024-03-(−1) →
        // 2024-02-28 in a leap year), day 32 of January is 1 February, month 0 is December of the
        // year before and month −1 November.
        QCOMPARE(fechaUtc(2025, 3, 0), utc(2025, 2, 28));
        QCOMPARE(fechaUtc(2024, 3, -1), utc(2024, 2, 28));
        QCOMPARE(fechaUtc(2025, 1, 32), utc(2025, 2, 1));
        QCOMPARE(fechaUtc(2025, 0, 15), utc(2024, 12, 15));
        QCOMPARE(fechaUtc(2025, -1, 30), utc(2024, 11, 30));
        QCOMPARE(fechaUtc(2025, 4 - 2, 30), utc(2025, 3, 2)); // 30 February
        // In a leap year 30 February is one day past the 29th, so it lands on 1 March instead of 2
        // March.
        QCOMPARE(fechaUtc(2024, 4 - 2, 30), utc(2024, 3, 1));
    }

    void creationSteps_data()
    {
        // Every row agrees with one rule: the range starts on the Sunday on or before the same day
        // two months earlier and ends on the Saturday of today's week, and the slider's upper
        // bound is the Sunday after that Saturday. For 2024-12-31, two months back is 2024-10-31,
        // a Thursday, giving 2024-10-27; that Tuesday's week ends Saturday 2025-01-04 and the
        // slider stops on Sunday 2025-01-05.
        QTest::addColumn<QDateTime>("hoy");
        QTest::addColumn<QDate>("rangeStart");
        QTest::addColumn<QDate>("rangeEnd");
        QTest::addColumn<QDate>("sliderEnd");
        QTest::newRow("wednesday") << local(2025, 3, 12) << QDate(2025, 1, 12) << QDate(2025, 3, 15)
                                   << QDate(2025, 3, 16);
        QTest::newRow("sunday") << local(2025, 3, 16) << QDate(2025, 1, 12) << QDate(2025, 3, 22) << QDate(2025, 3, 23);
        QTest::newRow("saturday") << local(2025, 3, 15) << QDate(2025, 1, 12) << QDate(2025, 3, 15)
                                  << QDate(2025, 3, 16);
        QTest::newRow("january") << local(2025, 1, 20) << QDate(2024, 11, 17) << QDate(2025, 1, 25)
                                 << QDate(2025, 1, 26);
        QTest::newRow("year end") << local(2024, 12, 31) << QDate(2024, 10, 27) << QDate(2025, 1, 4)
                                  << QDate(2025, 1, 5);
    }
    void creationSteps()
    {
        QFETCH(QDateTime, hoy);
        QFETCH(QDate, rangeStart);
        QFETCH(QDate, rangeEnd);
        QFETCH(QDate, sliderEnd);
        // Building the page is enough to send the query; no answer is applied, so state() holds
        // only what the constructor derived from hoy. The query checks below show the first,
        // second and fourth strings going out as sucursales, vendedores and tipo.
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, hoy);
        // The lower bound does not move with hoy: every row, the year-end one included, expects
        // 2024-01-01, while the query asks from Sunday 2023-12-31, the Sunday on or before it.
        QCOMPARE(page.state().fechaMinima(), utc(2024, 1, 1));
        QCOMPARE(page.state().fechaMaxima(), QDateTime(sliderEnd, QTime(0, 0), Qt::UTC));
        QCOMPARE(page.state().rango().first, QDateTime(rangeStart, QTime(0, 0), Qt::UTC));
        QCOMPARE(page.state().rango().second, QDateTime(rangeEnd, QTime(0, 0), Qt::UTC));

        QCOMPARE(backend_->requests().size(), 1);
        const auto query = backend_->requests().first();
        QCOMPARE(field(query, "action"), QStringLiteral("graficas"));
        QCOMPARE(field(query, "sucursales"), QStringLiteral("01"));
        QCOMPARE(field(query, "vendedores"), QStringLiteral("%"));
        QCOMPARE(field(query, "tipo"), QStringLiteral("Venta"));
        QCOMPARE(field(query, "inicio"), QStringLiteral("20231231"));
        // The query's dates are compact yyyyMMdd strings, and its end is the range's Saturday, not
        // the slider's Sunday.
        QCOMPARE(field(query, "termino"), rangeEnd.toString(u"yyyyMMdd"));
    }

    void emptyAnswerKeepsLoading()
    {
        // An empty list on a page that has shown nothing yet is not an error: no escala is set, no
        // alert overlay is made and the stack stays on its first page, as
        // failureShowsErrorOverTheCharts also expects while its alert shows.
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.state().aplicaRespuesta({});
        QVERIFY(page.state().listaGrafica().isEmpty());
        QVERIFY(!page.state().escala());
        QCOMPARE(page.findChild<QStackedWidget*>()->currentIndex(), 0);
        QVERIFY(!page.findChild<AlertOverlay*>());
    }

    void axisLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("escala");
        QTest::addColumn<bool>("tradicional");
        QTest::addColumn<bool>("aplicacion");
        QTest::addColumn<QString>("label");
        // Each label gives the value on the Tradicional scale and then, after "  |  ", the same
        // value divided by escala: 500,000 / 2.2 = 227,272.7, written "227.3 mil", and 1,000 / 2.2
        // = 454.5 with no unit. The zero and two rows expect one figure only, as do escala 1.1 and
        // a hidden line.
        QTest::newRow("mil") << 500000.0 << 2.2 << true << true << "500 mil  |  227.3 mil";
        // 5,000,000 / 2.2 = 2,272,727, rounded to one decimal in millions: "2.3 millones".
        QTest::newRow("millones") << 5000000.0 << 2.2 << true << true << "5 millones  |  2.3 millones";
        QTest::newRow("no unit") << 1000.0 << 2.2 << true << true << "1 mil  |  454.5";
        QTest::newRow("zero") << 0.0 << 2.2 << true << true << "0";
        QTest::newRow("two") << 2.0 << 2.2 << true << true << "2";
        QTest::newRow("escala 1.1") << 500000.0 << 1.1 << true << true << "500 mil";
        QTest::newRow("tradicional hidden") << 500000.0 << 2.2 << false << true << "500 mil";
        QTest::newRow("aplicacion hidden") << 500000.0 << 2.2 << true << false << "500 mil";
        // The tables' decimal point, as read in Mexico, never the decimal comma.
        QTest::newRow("decimal point, millones") << 2500000.0 << 1.0 << true << true << "2.5 millones";
        QTest::newRow("decimal point, mil") << 2500.0 << 1.0 << true << true << "2.5 mil";
        // 1,500 reads "1.5 mil" on the first scale and 1,500 / 2.2 = 681.8 on the second, below a
        // thousand and so unitless.
        QTest::newRow("decimal points, second scale") << 1500.0 << 2.2 << true << true << "1.5 mil  |  681.8";
    }
    void axisLabels()
    {
        QFETCH(double, value);
        QFETCH(double, escala);
        QFETCH(bool, tradicional);
        QFETCH(bool, aplicacion);
        QFETCH(QString, label);
        QCOMPARE(chart_drawing::etiquetaValor(value, tradicional, aplicacion, escala), label);
    }

    void shortDates()
    {
        // fechaFormat gives the day without a leading zero, a lowercase month abbreviation and a
        // two-digit year; September's abbreviation has four letters, not three.
        QCOMPARE(fechaFormat(utc(2024, 1, 7)), QStringLiteral("7 ene 24"));
        QCOMPARE(fechaFormat(utc(2024, 9, 15)), QStringLiteral("15 sept 24"));
    }

    void sortRequests()
    {
        // The three weeks start 2023-12-31, 2024-01-07 and 2024-01-14 with Aplicación 300, 100 and
        // 200, so each sort below shows up as a distinct order of those three figures.
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        // The columns are F. Inicio, F. Término, Aplicación and Tradicional, the order the export
        // headers in lastYearInExports list; a freshly answered page shows its arrow on the first
        // column, descending.
        auto* header = page.findChild<QTableView*>()->horizontalHeader();
        QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("F. Término"));
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Collects each week's Aplicación figure in list order so a list compares against plain
        // numbers.
        const auto apps = [](const QList<GraficasPage::Semana>& list) {
            QList<double> values;
            for (const auto& s : list)
                values << *s->valor_app;
            return values;
        };
        const QList<double> chartOrder{300, 100, 200};

        // Clicks go to the header's viewport, where QHeaderView takes mouse input, five pixels
        // past the section's left edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(page.state().columnaOrden(), 2);
        QVERIFY(page.state().ordenAscendente());
        QCOMPARE(apps(page.state().listaTabla()),
                 QList<double>({300, 200, 100}));                // "ascending" shows the largest first
        QCOMPARE(apps(page.state().listaGrafica()), chartOrder); // the chart back in start-date order

        // A second click on the same column flips the flag and the table reads smallest first,
        // while the chart keeps start-date order whatever the table shows.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QVERIFY(!page.state().ordenAscendente());
        QCOMPARE(apps(page.state().listaTabla()), QList<double>({100, 200, 300}));
        QCOMPARE(apps(page.state().listaGrafica()), chartOrder);

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(page.state().columnaOrden(), 2); // "F. Término" does not sort
        QCOMPARE(apps(page.state().listaTabla()), QList<double>({100, 200, 300}));
        QCOMPARE(header->sortIndicatorSection(), 2); // and its arrow stays where the order is
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Sorting on F. Inicio with the flag set puts 14 ene 24 first, then 7 ene 24 and 31 dic
        // 23, whose Aplicación figures are 200, 100 and 300; the arrow reads ascending here, as it
        // read descending while the flag was off above.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(page.state().columnaOrden(), 0);
        QCOMPARE(apps(page.state().listaTabla()), QList<double>({200, 100, 300})); // the latest week first
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void chosenWeekFromTableThenLabel()
    {
        // The table is still in the answer's order here, so a tap on its first row chooses the
        // first week of the answer.
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        auto* table = page.findChild<QTableView*>();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 0)).center());
        QVERIFY(page.state().listaGrafica()[0]->seleccionado);
        QCOMPARE(page.state().periodoSeleccionado(), QStringLiteral("31 dic 23"));

        auto* chart = page.findChild<LineChartView*>();
        QTest::qWait(50);
        // The chart lays its labels out after the page is shown, so the case waits until all three
        // category labels exist before reading their boxes.
        QTRY_COMPARE(chart->categoryLabels().size(), 3);
        const auto label = chart->categoryLabels()[2];
        // A point on the slanted label, a little down-left of where it meets the axis.
        const QPointF onLabel = QPointF(label.box.right() - 4 - 12, label.box.top() + 6 + 12);
        QTest::mouseClick(chart, Qt::LeftButton, {}, onLabel.toPoint());
        // Choosing the third week by its label clears the first, one week being chosen at a time,
        // and the table's selection moves to the matching row, row 2, since table and chart share
        // the answer's order.
        QVERIFY(!page.state().listaGrafica()[0]->seleccionado);
        QVERIFY(page.state().listaGrafica()[2]->seleccionado);
        QCOMPARE(page.state().periodoSeleccionado(), QStringLiteral("14 ene 24"));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows()[0].row(), 2);
        // The pie holds Tradicional first and Aplicación second with the chosen week's own
        // figures, 20 and 200; the Aplicación slice is labelled "200", with no decimals.
        QCOMPARE(page.state().listaPastel().size(), 2);
        QCOMPARE(page.state().listaPastel()[0].canal.value(), QStringLiteral("Tradicional"));
        QCOMPARE(*page.state().listaPastel()[0].valor, 20.0);
        QCOMPARE(*page.state().listaPastel()[1].valor, 200.0);
        auto* pie = page.findChild<PieChartView*>();
        QCOMPARE(pie->pie().slices[1].label, QStringList{QStringLiteral("200")});

        // With three weeks the indices run 0 to 2, so −1 and 3 are ignored and the current choice
        // stays.
        page.state().tocaEtiqueta(-1);
        page.state().tocaEtiqueta(3);
        QCOMPARE(page.state().periodoSeleccionado(), QStringLiteral("14 ene 24")); // nothing changed
    }

    void tooltipsShowRealValues()
    {
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        // One week with Aplicación 1,000 and Tradicional 4,000; tooltip index 1 is Aplicación and
        // index 0 is Tradicional.
        page.state().aplicaRespuesta(weeks({{1000, 4000}}));
        // The stretched figure is set by hand to 4,000, yet the tooltip still reads 1,000, so it
        // is taken from valor_app and not from the stretched copy; the text carries a thousands
        // comma.
        page.state().listaGrafica()[0]->valor_app_Escalado = 4000;
        QCOMPARE(page.tooltip(1, *page.state().listaGrafica()[0]).text, QStringLiteral("1,000"));
        QCOMPARE(page.tooltip(1, *page.state().listaGrafica()[0]).color, QColor::fromRgba(0xFF5C1AAB));
        QCOMPARE(page.tooltip(0, *page.state().listaGrafica()[0]).text, QStringLiteral("4,000"));
        QCOMPARE(page.tooltip(0, *page.state().listaGrafica()[0]).color, QColor::fromRgba(0xFFFD7613));
    }

    void legendTogglesLines()
    {
        // Tradicional's largest figure, 1,000, is ten times Aplicación's 100, so Aplicación is
        // drawn ×10 until Tradicional is hidden, and then at its own values.
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{100, 1000}, {50, 500}}));
        auto* chart = page.findChild<LineChartView*>();
        QToolButton* tradicional = nullptr;
        // Unlike buttonNamed, this keeps the last button with the name and does not check
        // visibility.
        for (auto* button : page.findChildren<QToolButton*>())
            if (button->accessibleName() == QStringLiteral("Tradicional"))
                tradicional = button;
        QVERIFY(tradicional);
        using namespace chart_drawing;
        QCOMPARE(chart->chart().lines[Aplicacion].values[0].value_or(-1), 1000.0); // stretched
        QTest::mouseClick(tradicional, Qt::LeftButton);
        QVERIFY(!page.state().verTradicional());
        QVERIFY(!chart->chart().lines[Tradicional].visible);
        QCOMPARE(chart->chart().lines[Aplicacion].values[0].value_or(-1), 100.0); // its own values
    }

    void sliderInTimeZones_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("lowest");
        QTest::addColumn<double>("maximoEje");
        // West of UTC the bounds read as the evening before: Sunday 2023-12-31 and the last Saturday.
        QTest::newRow("west") << QByteArray("America/Mexico_City") << QDate(2023, 12, 31) << 2.0;
        // At or east of UTC the upper bound is a Sunday, which aligns to a Saturday no week ends on.
        QTest::newRow("east") << QByteArray("Europe/Madrid") << QDate(2023, 12, 31) << -1.0;
    }
    // Today is Wednesday 2024-01-17, so the range opens on Sunday 2023-11-12, before the three
    // weeks 2023-12-31 to 2024-01-20; dragging the thumbs to both ends shows how the bounds map
    // onto week indices in each zone.
    void sliderInTimeZones()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, lowest);
        QFETCH(double, maximoEje);
        const ScopedTimeZone scopedZone(zone);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 1, 17));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{1, 1}, {2, 2}, {3, 3}}));
        auto* slider = page.findChild<RangeSlider*>();
        // Pressing at the left edge and dragging further left pins the start to the slider's
        // lowest value, which maps to week index 0.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
        QTest::mouseMove(slider, QPoint(-50, slider->height() / 2));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
        QCOMPARE(page.state().rango().first.date(), lowest);
        QCOMPARE(*page.state().minimoEje(), 0.0);
        // A press and release at the right edge moves the upper thumb there; maximoEje is then the
        // index of the week ending on that bound, or −1 where none does, as the two rows expect.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
        QCOMPARE(*page.state().maximoEje(), maximoEje);
        // A missing week does not blank the chart: the axis falls back to the last week.
        QCOMPARE(page.findChild<LineChartView*>()->chartLayout().last, 2);
    }

    // Every repaint draws the hand-drawn labels against the chart's final
    // layout: a drawing made at once after a change is the drawing made once
    // everything has settled.
    void labelsFollowTheLayout_data()
    {
        QTest::addColumn<QString>("action");
        // Each row names one change made after eleven weeks have been drawn, except "answer",
        // where the weeks themselves are the change.
        QTest::newRow("legend tap") << "legend";
        QTest::newRow("legend tap back") << "legend twice";
        QTest::newRow("range change") << "range";
        QTest::newRow("resize") << "resize";
        QTest::newRow("first answer") << "answer";
    }
    void labelsFollowTheLayout()
    {
        QFETCH(QString, action);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(800, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // For every row but "answer" the weeks arrive first and get time to draw, so the change
        // under test is the only thing the first grab can catch.
        if (action != QLatin1String("answer")) {
            page.state().aplicaRespuesta(elevenWeeks());
            QTest::qWait(100);
        }
        auto* chart = page.findChild<LineChartView*>();
        QToolButton* tradicional = buttonNamed(&page, QStringLiteral("Tradicional"));
        if (action == QLatin1String("answer")) {
            page.state().aplicaRespuesta(elevenWeeks());
        } else if (action == QLatin1String("legend")) {
            tradicional->click();
        } else if (action == QLatin1String("legend twice")) {
            tradicional->click();
            QTest::qWait(100);
            tradicional->click();
        } else if (action == QLatin1String("range")) {
            // Right on the slider moves the range's start one week later.
            QTest::keyClick(page.findChild<RangeSlider*>(), Qt::Key_Right);
        } else {
            page.resize(1280, 900);
        }
        // The screens' own layouts settle (the chart gets its size); the chart's is not waited for.
        for (QWidget* widget : page.findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        // findChildren does not return the page itself, so its own pending layout request is sent
        // apart, after its children's.
        QCoreApplication::sendPostedEvents(&page, QEvent::LayoutRequest);
        const QRectF plotNow = chart->plotArea();
        const QImage now = chart->grab().toImage();
        // The 150 ms wait lets any deferred relayout or repaint run; the plot rectangle and the
        // picture must be the same after it as before.
        QTest::qWait(150);
        QCOMPARE(chart->plotArea(), plotNow);
        const QImage settled = chart->grab().toImage();
        const int differing = differingPixels(now, settled);
        // On a mismatch both grabs are saved to the temporary directory as chart-now.png and
        // chart-settled.png, so the difference can be looked at after the run.
        if (differing > 0) {
            now.save(QDir::temp().filePath(QStringLiteral("chart-now.png")));
            settled.save(QDir::temp().filePath(QStringLiteral("chart-settled.png")));
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        // The value labels stand left of the plot, none of them clipped at the top.
        const QRectF plot = chart->plotArea();
        for (const auto& label : chart->valueLabels()) {
            QVERIFY(label.box.right() <= plot.left());
            QVERIFY(label.box.top() >= 0);
        }
    }

    // A late empty answer (a second query in flight) leaves the shown weeks as they were.
    void lateEmptyAnswerKeepsWeeks()
    {
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 600);
        page.show();
        page.state().aplicaRespuesta(weeks({{1000, 900}, {500, 530}, {800, 700}}));
        auto* chart = page.findChild<LineChartView*>();
        const QRectF plot = chart->plotArea();
        const double x = chart->chartLayout().xOf(1);
        // A click at the second week's x, halfway down the plot, puts the trackball on week 1
        // before the empty answer arrives.
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(x), int(plot.center().y())));
        QCOMPARE(chart->trackballIndex(), 1);
        // An empty list applied to a page already showing weeks leaves both lists at three and the
        // trackball's two tooltips in place.
        page.state().aplicaRespuesta({});
        chart->grab(); // draws the trackball's tooltips from the page's weeks
        QCOMPARE(chart->tooltipBoxes().size(), 2);
        QCOMPARE(page.state().listaGrafica().size(), 3);
        QCOMPARE(page.state().listaTabla().size(), 3);
    }

    // Both tooltips of a tapped week read in full: never over each other, inside the plot.
    void trackballTooltipsApart_data()
    {
        QTest::addColumn<WeekValues>("values"); // (app, tradicional) per week
        QTest::addColumn<int>("week");
        QTest::addColumn<bool>("lastYear"); // "Año anterior" on: two lines in each box
        using Values = WeekValues;
        // The rows put the tapped week's two points on one spot, close together, at the plot's top
        // or bottom, far apart, or at the last week by the right edge, each also with two lines
        // per box once "Año anterior" is on.
        QTest::newRow("same point") << Values{{1000, 1000}, {500, 500}, {800, 800}} << 1 << false;
        QTest::newRow("a box apart") << Values{{1000, 1000}, {500, 530}, {800, 800}} << 1 << false;
        QTest::newRow("at the top") << Values{{1000, 1000}, {200, 200}, {300, 300}} << 0 << false;
        QTest::newRow("at the bottom") << Values{{0, 0}, {1000, 1000}, {300, 300}} << 0 << false;
        QTest::newRow("far apart") << Values{{1000, 0}, {0, 1000}, {500, 500}} << 0 << false;
        QTest::newRow("last week, right edge") << Values{{200, 200}, {500, 500}, {800, 800}} << 2 << false;
        QTest::newRow("same point, last year") << Values{{1000, 1000}, {500, 500}, {800, 800}} << 1 << true;
        QTest::newRow("a box apart, last year") << Values{{1000, 1000}, {500, 560}, {800, 800}} << 1 << true;
        QTest::newRow("at the top, last year") << Values{{1000, 1000}, {200, 200}, {300, 300}} << 0 << true;
        QTest::newRow("at the bottom, last year") << Values{{0, 0}, {1000, 1000}, {300, 300}} << 0 << true;
        QTest::newRow("right edge, last year") << Values{{200, 200}, {500, 500}, {800, 800}} << 2 << true;
    }
    void trackballTooltipsApart()
    {
        QFETCH(WeekValues, values);
        QFETCH(int, week);
        QFETCH(bool, lastYear);
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 600);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        // With weeks only from 2023-12-31 on, each box's second line says there is no year before,
        // which makes every box taller and harder to keep apart.
        if (lastYear)
            page.state().tocaAnioAnterior();
        QTest::qWait(50);
        auto* chart = page.findChild<LineChartView*>();
        const QRectF plot = chart->plotArea();
        const double x = chart->chartLayout().xOf(week);
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(x), int(plot.center().y())));
        QCOMPARE(chart->trackballIndex(), week);
        const auto boxes = chart->tooltipBoxes();
        QCOMPARE(boxes.size(), 2);
        // The failure message prints both rectangles as x,y widthxheight, so an overlap can be
        // read from the log.
        QVERIFY2(!boxes[0].intersects(boxes[1]),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                .arg(boxes[0].x())
                                .arg(boxes[0].y())
                                .arg(boxes[0].width())
                                .arg(boxes[0].height())
                                .arg(boxes[1].x())
                                .arg(boxes[1].y())
                                .arg(boxes[1].width())
                                .arg(boxes[1].height())));
        // Each box must lie wholly inside the plot, so a box pushed past an edge fails here even
        // when the two do not overlap.
        for (const QRectF& box : boxes)
            QVERIFY(plot.contains(box));
    }

    // The pie's labels read in full at the smallest window and above, outside
    // the pie, inside the view and apart from each other.
    void pieLabelsReadInFull_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("app");
        QTest::addColumn<double>("tradicional");
        QTest::addColumn<QStringList>("expected"); // the labels, sorted
        for (const QSize size : {QSize(800, 600), QSize(800, 700), QSize(1280, 900)}) {
            const QByteArray name = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            // The expected lists are in QStringList::sort order, which compares characters:
            // "1,234,567.89" comes before "1,234.5" because a comma sorts before a full stop.
            // Figures keep up to two decimals without trailing zeros, e.g. "36,012.5".
            QTest::newRow((name + " balanced").constData())
                << size << 36012.5 << 57401.25 << QStringList{"36,012.5", "57,401.25"};
            QTest::newRow((name + " thin slice").constData())
                << size << 1234.5 << 1234567.89 << QStringList{"1,234,567.89", "1,234.5"};
            QTest::newRow((name + " millions").constData())
                << size << 9876543.21 << 8765432.19 << QStringList{"8,765,432.19", "9,876,543.21"};
        }
    }
    void pieLabelsReadInFull()
    {
        QFETCH(QSize, window);
        QFETCH(double, app);
        QFETCH(double, tradicional);
        QFETCH(QStringList, expected);
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(window);
        page.show();
        page.state().aplicaRespuesta(weeks({{app, tradicional}}));
        // One week only, chosen through tocaEtiqueta(0) so the pie has slices; the 50 ms wait lets
        // it lay them out at the window's size.
        page.state().tocaEtiqueta(0);
        QTest::qWait(50);
        auto* pie = page.findChild<PieChartView*>();
        QVERIFY(pie);
        const chart::PieLayout layout = pie->pieLayout();
        QStringList shown;
        QList<QRectF> boxes;
        // Labels and boxes are collected by slice index, so boxes[i] stays paired with slice i's
        // label for the width check below.
        for (qsizetype i = 0; i < layout.slices.size(); ++i) {
            shown << pie->pie().slices[i].label;
            boxes << layout.slices[i].labelBox;
        }
        shown.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(boxes.size(), 2);
        QVERIFY(!boxes[0].intersects(boxes[1]));
        // Each label's box holds its text in full.
        QFont labelFont = pie->font();
        // The width check measures with the view's font at 13 pixels, the size the labels are
        // checked against; a box narrower than that text would cut it.
        labelFont.setPixelSize(13);
        for (qsizetype i = 0; i < boxes.size(); ++i)
            QVERIFY(boxes[i].width()
                    >= QFontMetricsF(labelFont).horizontalAdvance(pie->pie().slices[i].label.value(0)));
        // The week's dates above the pie.
        QVERIFY(QRectF(pie->rect()).contains(layout.titleBox));
        for (const QRectF& box : boxes)
            QVERIFY(!box.intersects(layout.titleBox));
        const double radius = layout.circle.width() / 2;
        // A radius above ten pixels shows the pie was not squeezed to nothing to make room for its
        // labels.
        QVERIFY(radius > 10);
        for (const QRectF& box : boxes) {
            QVERIFY(QRectF(pie->rect()).contains(box));
            // Outside the pie: the box's nearest point to the centre lies beyond the rim.
            const QPointF centre = layout.circle.center();
            // Clamping the centre into the box gives the box's closest point to it; when that
            // point is a radius or more away, no part of the box lies over the circle. For a
            // centre (100, 100), radius 50 and a box spanning x 160–220, y 90–110, the point is
            // (160, 100), 60 away.
            const QPointF nearest(std::clamp(centre.x(), box.left(), box.right()),
                                  std::clamp(centre.y(), box.top(), box.bottom()));
            QVERIFY(QLineF(centre, nearest).length() >= radius);
        }
    }

    // A hidden line's legend item reads as off: no colour in it, grey text,
    // and unchecked for a screen reader.
    void legendShowsHiddenLines()
    {
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 700);
        page.show();
        page.state().aplicaRespuesta(weeks({{100, 1000}, {50, 500}}));
        QToolButton* item = buttonNamed(&page, QStringLiteral("Tradicional"));
        const QColor orange = QColor::fromRgba(0xFFFD7613);
        // Counts the pixels exactly in the line's colour and finds the darkest HSV value in the
        // button's picture: a lit item has colour and dark text (below 80), a hidden one no colour
        // and only grey (above 120 at its darkest).
        const auto look = [&](int& colourPixels, int& darkest) {
            const QImage picture = item->grab().toImage();
            colourPixels = 0;
            darkest = 255;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    colourPixels += c == orange;
                    darkest = std::min(darkest, c.value());
                }
        };
        // The interface is queried once and read again after each toggle, so its state must follow
        // the button.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        int colour = 0, darkest = 0;
        look(colour, darkest);
        QVERIFY(colour > 50);
        QVERIFY(darkest < 80);
        QVERIFY(accessible->state().checkable);
        QVERIFY(accessible->state().checked);

        QTest::mouseClick(item, Qt::LeftButton);
        QVERIFY(!page.state().verTradicional());
        look(colour, darkest);
        QCOMPARE(colour, 0);
        QVERIFY2(darkest > 120, qPrintable(QString::number(darkest)));
        QVERIFY(!accessible->state().checked);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Tradicional"));

        QTest::keyClick(item, Qt::Key_Space); // and back on from the keyboard
        QVERIFY(page.state().verTradicional());
        look(colour, darkest);
        QVERIFY(colour > 50);
        QVERIFY(accessible->state().checked);
    }

    // Left/Right move the start and Up/Down the end one calendar week, in
    // every time zone, and never past the first or the last week.
    void sliderKeysStepWeeks_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // Zones on both sides of UTC, one of them fourteen hours ahead, each expect the very same
        // dates.
        for (const char* zone :
             {"UTC", "Europe/Madrid", "America/Mexico_City", "America/Los_Angeles", "Pacific/Kiritimati"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void sliderKeysStepWeeks()
    {
        QFETCH(QByteArray, zone);
        const ScopedTimeZone scopedZone(zone);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(elevenWeeks());
        auto* slider = page.findChild<RangeSlider*>();
        // Sends key to the slider times times, each a separate press and release, one week per
        // press.
        const auto press = [&](Qt::Key key, int times = 1) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(slider, key);
        };
        const auto range
            = [&] { return qMakePair(page.state().rango().first.date(), page.state().rango().second.date()); };
        using Range = QPair<QDate, QDate>;
        // Today 2024-03-13 opens the range on the Sunday on or before 2024-01-13, that is
        // 2024-01-07 (week index 1), and ends it on Saturday 2024-03-16, the last week, index 10.
        QCOMPARE(range(), Range(QDate(2024, 1, 7), QDate(2024, 3, 16)));

        // minimoEje is the index of the first week in view: moving the start to 2024-01-14 makes
        // it 2.
        press(Qt::Key_Right);
        QCOMPARE(range(), Range(QDate(2024, 1, 14), QDate(2024, 3, 16)));
        QCOMPARE(*page.state().minimoEje(), 2.0);
        press(Qt::Key_Left);
        QCOMPARE(range(), Range(QDate(2024, 1, 7), QDate(2024, 3, 16)));
        press(Qt::Key_Left, 3); // down to the first week, and no further
        QCOMPARE(range(), Range(QDate(2023, 12, 31), QDate(2024, 3, 16)));
        QCOMPARE(*page.state().minimoEje(), 0.0);
        press(Qt::Key_Right);
        QCOMPARE(range().first, QDate(2024, 1, 7));

        // Down moves the end back a week to Saturday 2024-03-09, the end of week 9.
        press(Qt::Key_Down);
        QCOMPARE(range(), Range(QDate(2024, 1, 7), QDate(2024, 3, 9)));
        QCOMPARE(*page.state().maximoEje(), 9.0);
        press(Qt::Key_Up, 3); // up to the last week, and no further
        QCOMPARE(range(), Range(QDate(2024, 1, 7), QDate(2024, 3, 16)));
        QCOMPARE(*page.state().maximoEje(), 10.0);

        press(Qt::Key_Down, 20); // the end stops at the start's week
        QCOMPARE(range(), Range(QDate(2024, 1, 7), QDate(2024, 1, 13)));
        press(Qt::Key_Right, 5); // and the start at the end's
        QCOMPARE(range(), Range(QDate(2024, 1, 7), QDate(2024, 1, 13)));
        // With start and end on the one week 2024-01-07 to 2024-01-13, that week, index 1, is both
        // ends of the view.
        QCOMPARE(*page.state().minimoEje(), 1.0);
        QCOMPARE(*page.state().maximoEje(), 1.0);
    }

    void failureShowsErrorOverTheCharts()
    {
        // The scripted backend answers the charts query with "{}" and status 500; init puts the
        // empty list back for the next case.
        backend_->answer("graficas", "{}", 500);
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 600);
        page.show();
        AlertOverlay* alert = nullptr;
        // The alert comes from the failed reply, not from construction, so it is waited for; the
        // stack staying on its first page shows the alert is laid over the charts instead of
        // replacing them.
        QTRY_VERIFY((alert = page.findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        QCOMPARE(page.findChild<QStackedWidget*>()->currentIndex(), 0);
    }

    void closedPageIgnoresLateAnswer()
    {
        // Each page is deleted while its request is still pending on the scripted source;
        // answering or failing that request afterwards must not reach the deleted page, so the
        // case passes by not crashing and opening no dialog.
        ScriptedSource fuente;
        auto* page = new GraficasPage(
            fuente, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        delete page;
        fuente.graficasPedidas.responde(weeks({{1, 2}})); // the answer arrives for nobody
        ScriptedSource fallida;
        page = new GraficasPage(
            fallida, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        delete page;
        fallida.graficasPedidas.falla(QStringLiteral("Error de conexión")); // no dialog for a page that is gone
    }

    void exportAndCopyFollowTheTableOrder()
    {
        // The concept goes in with spaces around it; the suggested file name below shows it
        // trimmed to "Venta".
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral(" Venta ")},
            nullptr, local(2024, 1, 17));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        page.state().ordena(2, true); // the largest "Aplicación" first
        activate(&page);

        // The button's tooltip names its shortcut, and the case presses Ctrl+S on the page instead
        // of clicking, so the shortcut itself opens the dialog.
        QToolButton* exportar = buttonNamed(&page, QStringLiteral("Exportar"));
        QVERIFY(exportar);
        QCOMPARE(exportar->toolTip(), QStringLiteral("Exportar (Ctrl+S)"));
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        QFileDialog* dialog = saveDialog(&page);
        QVERIFY(dialog);
        // The suggested name carries the range, not the weeks shown: today 2024-01-17 gives a
        // start of Sunday 2023-11-12 (two months back is 2023-11-17, a Friday) and an end of
        // Saturday 2024-01-20, followed by today's date.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Talvoro Venta del 2023-11-12 al 2024-01-20 %1.xlsx")
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        // The chosen name ends in .csv although the dialog suggested .xlsx, and the file read
        // below is comma separated text, so the written format follows the chosen extension.
        const QString path = home_.filePath(QStringLiteral("semanas.csv"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // what the dialog's "Guardar" does
        // The file may be written after accept returns, so its existence is polled.
        QTRY_VERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first three bytes are dropped before decoding; the rows follow the table's order,
        // 300, 200, 100, with plain numbers, ISO dates and CRLF line ends.
        QCOMPARE(QString::fromUtf8(file.readAll().mid(3)),
                 QStringLiteral("F. Inicio,F. Término,Aplicación,Tradicional\r\n"
                                "2023-12-31,2024-01-06,300,10\r\n"
                                "2024-01-14,2024-01-20,200,20\r\n"
                                "2024-01-07,2024-01-13,100,30\r\n"));

        // The clipboard is cleared first so the check cannot pass on an earlier case's copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(page.findChild<QTableView*>(), Qt::Key_C, Qt::ControlModifier); // the table's focus copies all
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // The copy carries an HTML form too; its plain text uses tabs, LF line ends, short dates
        // and two decimals, unlike the CSV.
        QVERIFY(data && data->hasHtml());
        QCOMPARE(data->text(),
                 QStringLiteral("F. Inicio\tF. Término\tAplicación\tTradicional\n"
                                "31 dic 23\t6 ene 24\t300.00\t10.00\n"
                                "14 ene 24\t20 ene 24\t200.00\t20.00\n"
                                "7 ene 24\t13 ene 24\t100.00\t30.00\n"));

        // Escape goes back from the table too.
        QSignalSpy back(&page, &GraficasPage::volver);
        QTest::keyClick(page.findChild<QTableView*>(), Qt::Key_Escape);
        QCOMPARE(back.size(), 1);
    }

    void chartImageAtTwiceTheDensity()
    {
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 600);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        QToolButton* imagen = buttonNamed(&page, QStringLiteral("Guardar imagen"));
        QVERIFY(imagen);
        // The tooltip builds its shortcut text with the platform's native key names, so the
        // comparison holds on any platform.
        QCOMPARE(imagen->toolTip(),
                 QStringLiteral("Guardar imagen (%1)")
                     .arg(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText)));
        activate(&page);
        // Tab reaches the header's buttons after "Volver", in their order.
        QToolButton* volver = buttonNamed(&page, QStringLiteral("Volver"));
        volver->setFocus();
        QTest::keyClick(volver, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttonNamed(&page, QStringLiteral("Exportar")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttonNamed(&page, QStringLiteral("Imprimir")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), imagen);
        // The trackball on a week: on the screen, not in the picture.
        auto* chart = page.findChild<LineChartView*>();
        // Putting the trackball on the second week draws its tooltips on the screen, which the
        // saved picture must leave out.
        QTest::mouseClick(chart, Qt::LeftButton, {},
                          QPoint(int(chart->chartLayout().xOf(1)), int(chart->plotArea().center().y())));
        QCOMPARE(chart->trackballIndex(), 1);
        // A tooltip's box: a thousand pixels of its grey at least, where text's edges give a few.
        const auto hasTooltip = [](const QImage& picture) {
            int grey = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    grey += picture.pixelColor(x, y) == QColor(0x42, 0x42, 0x42);
            return grey > 1000;
        };
        QVERIFY(hasTooltip(chart->grab().toImage()));
        // Ctrl+Shift+S opens the save dialog offering only PNG.
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QFileDialog* dialog = saveDialog(&page);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("Imagen PNG (*.png)")}));
        const QString path = home_.filePath(QStringLiteral("grafica"));
        // The chosen name has no extension and the file appears as grafica.png, so the page adds
        // it.
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // what the dialog's "Guardar" does
        QTRY_VERIFY(QFile::exists(path + QStringLiteral(".png")));

        QImage image(path + QStringLiteral(".png"));
        QVERIFY(!hasTooltip(image));
        QCOMPARE(chart->trackballIndex(), 1); // still on the screen
        const QToolButton* legend = buttonNamed(&page, QStringLiteral("Tradicional"));
        const int top = legend->mapTo(chart->parentWidget(), QPoint()).y();
        // The picture is twice the chart's width, which the title check below also assumes by
        // doubling the legend-to-chart span.
        QCOMPARE(image.width(), 2 * chart->width());
        // Above the legend and the chart, a title: dark text on the window's colour.
        const int title = image.height() - 2 * (chart->geometry().bottom() - top + 1);
        // A title band of at least 80 pixels at double density is 40 on screen; the count of dark
        // pixels in it shows text is there, not just space.
        QVERIFY2(title >= 2 * 40, qPrintable(QString::number(title)));
        int ink = 0;
        for (int y = 0; y < title; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixelColor(x, y).value() < 100;
        QVERIFY(ink > 200);
        // The legend's swatch and the lines are in it.
        bool tradicional = false;
        // Stepping two pixels at a time is enough to meet a line or the legend swatch in the
        // Tradicional colour, and both loops stop at the first hit.
        for (int y = 0; y < image.height() && !tradicional; y += 2)
            for (int x = 0; x < image.width() && !tradicional; x += 2)
                tradicional = image.pixelColor(x, y) == QColor::fromRgba(0xFFFD7613);
        QVERIFY(tradicional);
    }

    void reloadKeepsTheView()
    {
        // Four weeks with Tradicional 10, 30, 20 and 40; today 2024-01-24 keeps all four inside
        // the range, and QTRY waits for the scripted reply.
        backend_->answer("graficas", weeksAnswer({{0, 300, 10}, {1, 100, 30}, {2, 200, 20}, {3, 50, 40}}));
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 1, 24));
        page.resize(1000, 800);
        page.show();
        QTRY_COMPARE(page.state().listaGrafica().size(), 4);
        page.state().tocaLeyenda(0);                                       // "Tradicional" hidden
        page.state().ordena(3, true);                                      // the largest "Tradicional" first
        page.state().ordena(3, false);                                     // then the smallest first
        page.state().muestraGraficaPastel(page.state().listaGrafica()[2]); // 14 ene 24
        page.state().cambiaRango(utc(2024, 1, 7), utc(2024, 1, 20));       // weeks 1 and 2
        const auto rango = page.state().rango();
        // Reads valor_tradicional in the table's order.
        const auto tradicionales = [&page] {
            QList<double> values;
            for (const auto& s : page.state().listaTabla())
                values << *s->valor_tradicional;
            return values;
        };

        // New figures, one week fewer: the view stays as it was.
        backend_->answer("graficas", weeksAnswer({{0, 300, 15}, {1, 100, 5}, {2, 250, 25}}));
        // F5 is taken as a shortcut by the page, so the window must be active for the key to reach
        // it.
        activate(&page);
        QTest::keyClick(&page, Qt::Key_F5);
        QTRY_COMPARE(page.state().listaGrafica().size(), 3);
        QVERIFY(!page.state().verTradicional());
        QVERIFY(!page.findChild<LineChartView*>()->chart().lines[chart_drawing::Tradicional].visible);
        QCOMPARE(page.state().columnaOrden(), 3);
        QVERIFY(!page.state().ordenAscendente());
        // The new Tradicional figures 15, 5 and 25 come back smallest first, 5, 15, 25, because
        // the sort column and its direction survive the reload.
        QCOMPARE(tradicionales(), QList<double>({5, 15, 25}));
        QCOMPARE(page.state().rango(), rango);
        QCOMPARE(*page.state().minimoEje(), 1.0);
        QCOMPARE(*page.state().maximoEje(), 2.0);
        QCOMPARE(page.state().periodoSeleccionado(), QStringLiteral("14 ene 24"));
        // The chosen week stays 14 ene 24 and the pie reads its new Aplicación figure, 250; sorted
        // by Tradicional (week 1 at 5, week 0 at 15, week 2 at 25) that week is row 2, which stays
        // selected.
        QCOMPARE(*page.state().listaPastel()[1].valor, 250.0);
        QCOMPARE(page.findChild<QTableView*>()->selectionModel()->selectedRows()[0].row(), 2);

        // The chosen week is gone: no week is chosen.
        backend_->answer("graficas", weeksAnswer({{0, 1, 1}, {1, 2, 2}}));
        QTest::keyClick(&page, Qt::Key_F5);
        QTRY_COMPARE(page.state().listaGrafica().size(), 2);
        // With two weeks left the chosen one is gone, so the choice, the pie and the table's
        // selection all empty out together.
        QVERIFY(page.state().periodoSeleccionado().isEmpty());
        QVERIFY(page.state().listaPastel().isEmpty());
        QVERIFY(page.findChild<QTableView*>()->selectionModel()->selectedRows().isEmpty());
    }

    void escapeClosesTheAlertThenGoesBack()
    {
        // The failed reply puts up an alert; the first Escape goes to the focused widget and
        // closes only the alert, and volver fires on the next Escape sent to the page.
        backend_->answer("graficas", "{}", 500);
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 600);
        page.show();
        QSignalSpy back(&page, &GraficasPage::volver);
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page.findChild<AlertOverlay*>()));
        activate(&page);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!page.findChild<AlertOverlay*>());
        QCOMPARE(back.size(), 0);
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(back.size(), 1);
    }

    // A keyboard selection in the week table chooses the week, as a tap on its row does.
    void tableKeysChooseTheWeek_data()
    {
        QTest::addColumn<int>("current");     // the row the keyboard stands on first; -1: where focus puts it
        QTest::addColumn<QList<int>>("keys"); // key | modifiers
        QTest::addColumn<int>("chosen");      // the table row chosen
        // Focus puts the cursor on the first row without choosing it.
        QTest::newRow("down") << -1 << QList<int>{Qt::Key_Down} << 1;
        QTest::newRow("down twice") << -1 << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2;
        // A key with modifiers is stored as one int through toCombined and split back below with
        // KeyboardModifierMask; Ctrl+End goes to the last row, 2.
        QTest::newRow("ctrl+end") << -1 << QList<int>{(Qt::Key_End | Qt::ControlModifier).toCombined()} << 2;
        QTest::newRow("ctrl+home") << 2 << QList<int>{(Qt::Key_Home | Qt::ControlModifier).toCombined()} << 0;
        QTest::newRow("up") << 2 << QList<int>{Qt::Key_Up} << 1;
        // Return on the row the cursor already stands on chooses it without moving.
        QTest::newRow("enter") << 1 << QList<int>{Qt::Key_Return} << 1;
        QTest::newRow("space on the first row") << -1 << QList<int>{Qt::Key_Space} << 0;
    }
    void tableKeysChooseTheWeek()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        page.state().ordena(2, true); // rows 300, 200, 100: the table's order, not the chart's
        activate(&page);
        auto* table = page.findChild<QTableView*>();
        table->setFocus();
        // NoUpdate moves the cursor without selecting anything, so only the keys decide the
        // choice.
        if (current >= 0)
            table->selectionModel()->setCurrentIndex(table->model()->index(current, 0), QItemSelectionModel::NoUpdate);
        for (int key : keys)
            QTest::keyClick(table, Qt::Key(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        const auto week = page.state().listaTabla()[chosen]; // a copy: the list is a temporary
        QVERIFY(week->seleccionado);
        const QStringList inicios{"31 dic 23", "14 ene 24", "7 ene 24"}; // the table's rows, sorted
        QCOMPARE(page.state().periodoSeleccionado(), inicios[chosen]);
        // Pie slice 1 is Aplicación, so its figure must equal the chosen week's valor_app.
        QCOMPARE(*page.state().listaPastel()[1].valor, *week->valor_app);
        QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), chosen);
    }

    // Tab leaves the week table instead of walking its cells.
    void tabLeavesTheTable()
    {
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        activate(&page);
        auto* table = page.findChild<QTableView*>();
        table->setFocus();
        // Down first puts the cursor on a row; after Tab the focus is elsewhere and the current
        // cell is still in column 0, so Tab did not step across the row's cells.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != table);
        QCOMPARE(table->currentIndex().column(), 0);
    }

    // Left and Right on the focused line chart move the chosen week among the
    // weeks in view (1 to 10 of 0 to 10); with none chosen either key picks
    // the last week in view; at either end nothing happens.
    void chartKeysMoveTheWeek_data()
    {
        QTest::addColumn<int>("chosen"); // chart index chosen first; -1 for none
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        // Today 2024-03-13 leaves weeks 1 to 10 in view, so with nothing chosen both keys land on
        // week 10, as does Right from week 0, which is out of view.
        QTest::newRow("none, left") << -1 << int(Qt::Key_Left) << 10;
        QTest::newRow("none, right") << -1 << int(Qt::Key_Right) << 10;
        QTest::newRow("left") << 5 << int(Qt::Key_Left) << 4;
        QTest::newRow("right") << 5 << int(Qt::Key_Right) << 6;
        QTest::newRow("right at the end") << 10 << int(Qt::Key_Right) << 10;
        QTest::newRow("left at the start of the view") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("chosen out of view") << 0 << int(Qt::Key_Right) << 10;
    }
    void chartKeysMoveTheWeek()
    {
        QFETCH(int, chosen);
        QFETCH(int, key);
        QFETCH(int, after);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(elevenWeeks());
        // minimoEje of 1 confirms week 0 is out of view before the key is sent.
        QCOMPARE(*page.state().minimoEje(), 1.0);
        if (chosen >= 0)
            page.state().tocaEtiqueta(chosen);
        activate(&page);
        auto* chart = page.findChild<LineChartView*>();
        // The chart accepts focus from Tab, which is how the keys reach it without a mouse.
        QVERIFY(chart->focusPolicy() & Qt::TabFocus);
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key(key));
        const auto week = page.state().listaGrafica()[after]; // a copy: the list is a temporary
        QVERIFY(week->seleccionado);
        const QStringList inicios{"31 dic 23", "7 ene 24",  "14 ene 24", "21 ene 24", "28 ene 24", "4 feb 24",
                                  "11 feb 24", "18 feb 24", "25 feb 24", "3 mar 24",  "10 mar 24"};
        QCOMPARE(page.state().periodoSeleccionado(), inicios[after]);
        // Pie slice 0 is Tradicional, so it holds the newly chosen week's valor_tradicional.
        QCOMPARE(*page.state().listaPastel()[0].valor, *week->valor_tradicional);
        QCOMPARE(chart->trackballIndex(), after); // its figures beside the lines
        page.state().tocaEtiqueta(3);             // chosen elsewhere: the trackball follows
        QCOMPARE(chart->trackballIndex(), 3);
    }

    // The focused chart shows it.
    void chartShowsItsFocus()
    {
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(elevenWeeks());
        activate(&page);
        auto* chart = page.findChild<LineChartView*>();
        // Focus goes to Volver first so the first grab shows the chart unfocused; over a hundred
        // pixels must change once the chart has focus.
        buttonNamed(&page, QStringLiteral("Volver"))->setFocus();
        const QImage unfocused = chart->grab().toImage();
        chart->setFocus();
        QVERIFY(chart->hasFocus());
        QVERIFY(differingPixels(unfocused, chart->grab().toImage()) > 100);
    }

    // With many weeks in view every n-th label shows, n the smallest that
    // leaves a gap between neighbours; the chosen week's label always shows.
    void weekLabelsLeaveAGap_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chosen");
        // 160 weeks at 800 pixels packs the weeks most tightly; 11 weeks at 800 leaves room for
        // every label.
        QTest::newRow("800, 160 weeks") << QSize(800, 600) << 160 << 77;
        QTest::newRow("1280, 160 weeks") << QSize(1280, 900) << 160 << 150;
        QTest::newRow("800, 11 weeks") << QSize(800, 600) << 11 << 3;
    }
    void weekLabelsLeaveAGap()
    {
        QFETCH(QSize, window);
        QFETCH(int, count);
        QFETCH(int, chosen);
        WeekValues values;
        for (int i = 0; i < count; ++i)
            values.append({100.0 + i, 300.0 + i});
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(window);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        page.state().cambiaRango(utc(2023, 12, 31), utc(2023, 12, 31).addDays(7 * count - 1)); // every week in view
        page.state().tocaEtiqueta(chosen);
        auto* chart = page.findChild<LineChartView*>();
        const auto labels = chart->categoryLabels();
        QVERIFY(!labels.isEmpty());
        const double pitch = chart->plotArea().width() / count; // between neighbouring weeks
        const double lineHeight = QFontMetricsF(chart->chartLayout().labelFont).height();
        // Slanted at 45 degrees, labels n weeks apart stand n * pitch / sqrt(2) apart.
        int n = 1;
        // With a pitch of 4 px and a 15 px line, 5 × 4 × 0.707 = 14.1 falls short of 16 while 6 ×
        // 4 × 0.707 = 17.0 clears it, so n = 6.
        while (n * pitch * std::sqrt(0.5) < lineHeight + 1)
            ++n;
        // With a single label there is no spacing to measure, so the expected n is compared to
        // itself.
        QCOMPARE(labels.size() > 1 ? int(labels[1].value - labels[0].value) : n, n);
        for (qsizetype i = 1; i < labels.size(); ++i)
            QCOMPARE(int(labels[i].value - labels[i - 1].value), n);
        // All gaps equal n and the chosen week must be among the labels, so the labels fall on the
        // chosen week plus or minus whole multiples of n.
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&](const auto& l) { return int(l.value) == chosen; }));
        // Eleven weeks at 800 pixels need no thinning: all eleven labels show.
        if (count == 11)
            QCOMPARE(labels.size(), 11);
    }

    // The export holds the weeks of the range in view, as its heading says,
    // and its suggested name gives the range, in every time zone.
    void exportHoldsTheWeeksInView_data() { addTimeZoneRows(); }
    void exportHoldsTheWeeksInView()
    {
        QFETCH(QByteArray, zone);
        const ScopedTimeZone scopedZone(zone);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(elevenWeeks());
        auto* slider = page.findChild<RangeSlider*>();
        QTest::keyClick(slider, Qt::Key_Right); // from 7 ene 24 to 14 ene 24
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(slider, Qt::Key_Down); // from 16 mar 24 to 24 feb 24
        // Today 2024-03-13 opens the range at 2024-01-07; one Right and three Down give 2024-01-14
        // to 2024-02-24, six weeks.
        QCOMPARE(page.state().rango().first.date(), QDate(2024, 1, 14));
        QCOMPARE(page.state().rango().second.date(), QDate(2024, 2, 24));

        // The exported table holds only the weeks in view, and its about lines at positions 3 and
        // 4 carry the range's first and last dates.
        const ExportTable table = page.tablaExportable();
        QCOMPARE(table.rows.size(), 6);
        QCOMPARE(table.rows.first()[0].shown, QStringLiteral("14 ene 24"));
        QCOMPARE(table.rows.last()[1].shown, QStringLiteral("24 feb 24"));
        QCOMPARE(table.about[3].second.shown, QStringLiteral("14 ene 24"));
        QCOMPARE(table.about[4].second.shown, QStringLiteral("24 feb 24"));

        activate(&page);
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        QFileDialog* dialog = saveDialog(&page);
        QVERIFY(dialog);
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Talvoro Venta del 2024-01-14 al 2024-02-24 %1.xlsx")
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        // The dialog is rejected, so this case writes no file.
        dialog->reject();
    }

    // While the "Aplicación" line is stretched its legend item gives the
    // factor and the value axis names its two scales; both go with the stretch.
    void stretchIsExplained_data()
    {
        QTest::addColumn<double>("app");
        QTest::addColumn<double>("tradicional");
        QTest::addColumn<int>("hidden"); // the legend item tapped first; -1 for none
        QTest::addColumn<QString>("legend");
        QTest::addColumn<QString>("caption");
        const QString both = QStringLiteral("Tradicional  |  Aplicación");
        // escala is Tradicional's largest figure over Aplicación's, 220 / 100 = 2.2, shown with
        // one decimal and a thousands comma (123,456 / 100 = 1,234.56, shown ×1,234.6) and with no
        // decimal when whole (×3); at 1.1 there is no stretch and no caption.
        QTest::newRow("escala 2.2") << 100.0 << 220.0 << -1 << QStringLiteral("Aplicación (escala ×2.2)") << both;
        QTest::newRow("escala 1,234.56") << 100.0 << 123456.0 << -1 << QStringLiteral("Aplicación (escala ×1,234.6)")
                                         << both;
        QTest::newRow("escala 3") << 100.0 << 300.0 << -1 << QStringLiteral("Aplicación (escala ×3)") << both;
        QTest::newRow("escala 1.1") << 100.0 << 110.0 << -1 << QStringLiteral("Aplicación") << QString();
        // Hiding either line ends the stretch: tocaLeyenda(0) hides Tradicional and tocaLeyenda(1)
        // Aplicación.
        QTest::newRow("tradicional hidden") << 100.0 << 220.0 << 0 << QStringLiteral("Aplicación") << QString();
        QTest::newRow("aplicación hidden") << 100.0 << 220.0 << 1 << QStringLiteral("Aplicación") << QString();
    }
    void stretchIsExplained()
    {
        QFETCH(double, app);
        QFETCH(double, tradicional);
        QFETCH(int, hidden);
        QFETCH(QString, legend);
        QFETCH(QString, caption);
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(1000, 800);
        page.show();
        // The second week is half the first, so the first week's figures are the largest and set
        // escala.
        page.state().aplicaRespuesta(weeks({{app, tradicional}, {app / 2, tradicional / 2}}));
        QToolButton* item = nullptr;
        // The item is found by its text's start because its full text changes with the stretch.
        for (auto* button : page.findChildren<QToolButton*>())
            if (button->text().startsWith(QStringLiteral("Aplicación")))
                item = button;
        QVERIFY(item);
        if (hidden >= 0)
            page.state().tocaLeyenda(hidden);
        QCOMPARE(item->text(), legend);
        QCOMPARE(item->accessibleName(), legend);
        auto* chart = page.findChild<LineChartView*>();
        // The value axis caption is read from a dynamic property, empty while no stretch applies.
        QCOMPARE(chart->property("valueCaption").toString(), caption);
        if (hidden < 0 && !caption.isEmpty()) { // and back when the stretch ends
            page.state().tocaLeyenda(0);
            QCOMPARE(item->text(), QStringLiteral("Aplicación"));
            QVERIFY(chart->property("valueCaption").toString().isEmpty());
        }
    }

    // "Año anterior" draws each shown line's weeks of a year before as a dashed
    // line in its lighter tone: matched by date, with a gap where no such week
    // is in the answer, shown and stretched with the line it shadows.
    void lastYearLines_data() { addTimeZoneRows(); }
    void lastYearLines()
    {
        QFETCH(QByteArray, zone);
        const ScopedTimeZone scopedZone(zone);
        // Weeks 0 to 59 but week 3; the largest "Tradicional" ten times the largest "Aplicación": escala 10.
        QList<std::tuple<int, double, double>> values;
        // Aplicación falls from 159 at week 0 to 100 at week 59 and Tradicional rises from 1,000
        // to 1,590, so escala is 1,590 / 159 = 10.
        for (int n = 0; n < 60; ++n)
            if (n != 3)
                values.append({n, 159.0 - n, 1000.0 + 10 * n});
        backend_->answer("graficas", weeksAnswer(values));
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2025, 2, 26));
        page.resize(1000, 800);
        page.show();
        // cuenta() reaches 59 because week 3 is left out of the 60.
        QTRY_COMPARE(page.state().cuenta(), 59);
        QCOMPARE(*page.state().escala(), 10.0);
        auto* chart = page.findChild<LineChartView*>();
        QToolButton* item = buttonNamed(&page, QStringLiteral("Año anterior"));
        QVERIFY(item);
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked()); // off at first
        using namespace chart_drawing;
        // A line counts as not drawn when it has no runs in the visible range.
        const auto noLastYear = [&](Linea linea) { return chart->runsInView(linea).isEmpty(); };
        QVERIFY(noLastYear(TradicionalAnterior) && noLastYear(AplicacionAnterior));
        // While "Año anterior" is off the tooltips carry no detail line.
        QVERIFY(page.tooltip(0, *page.state().semanaGrafica(51)).detail.isEmpty());

        QTest::mouseClick(item, Qt::LeftButton);
        QVERIFY(page.state().verAnioAnterior());
        QVERIFY(item->isChecked());
        // Week n stands at index n, n - 1 after the missing week: week 55 finds no week 3.
        const auto points = [&](int series) {
            QList<QList<QPointF>> parts;
            for (const QPolygonF& part : chart->runsInView(series == 0 ? TradicionalAnterior : AplicacionAnterior))
                parts << part;
            return parts;
        };
        using Parts = QList<QList<QPointF>>;
        // Index 51 is week 52, whose year before is week 0 (Tradicional 1,000); index 54 is week
        // 55, whose year before would be the absent week 3, so the shadow breaks into two runs
        // there.
        const Parts tradicional{{{51, 1000}, {52, 1010}, {53, 1020}}, {{55, 1040}, {56, 1050}, {57, 1060}, {58, 1070}}};
        QCOMPARE(points(0), tradicional);
        // Aplicación's year-before figures are stretched by escala 10: week 0's 159 becomes 1,590,
        // week 1's 158 becomes 1,580.
        const Parts stretched{{{51, 1590}, {52, 1580}, {53, 1570}}, {{55, 1550}, {56, 1540}, {57, 1530}, {58, 1520}}};
        QCOMPARE(points(1), stretched); // with its line, valor_app × escala
        // A dashed line costs for every dash along it: only the weeks in view and one beyond each
        // edge are laid out, while the value axis still spans every week.
        chart->setVisibleRange(55, 56);
        // Weeks 55 and 56 in view plus one beyond each edge: index 54 has no year before, so the
        // run is indices 55 to 57.
        QCOMPARE(points(0), (Parts{{{55, 1040}, {56, 1050}, {57, 1060}}}));
        chart->setVisibleRange(51, 52);
        // Indices 51 and 52 in view plus one each side: index 50 has no year before and 53 is laid
        // out, giving 51 to 53.
        QCOMPARE(points(0), (Parts{{{51, 1000}, {52, 1010}, {53, 1020}}}));
        // Putting the page's own bounds back restores the full runs.
        chart->setVisibleRange(int(page.state().minimoEje().value_or(-1)), int(page.state().maximoEje().value_or(-1)));
        QCOMPARE(points(0), tradicional);
        for (const auto& [anterior, propia] :
             {std::pair{TradicionalAnterior, Tradicional}, {AplicacionAnterior, Aplicacion}}) {
            const chart::Line& line = chart->chart().lines[anterior];
            QVERIFY(!line.dashes.isEmpty());
            // Each shadow's colour is lighterTone of its own line's colour, and the inequality
            // rules out a lighterTone that hands the colour back unchanged.
            QCOMPARE(line.color, chart::lighterTone(chart->chart().lines[propia].color));
            QVERIFY(line.color != chart->chart().lines[propia].color);
        }

        // The tooltips add last year's real value and the change.
        const datosGraficas& week52 = *page.state().semanaGrafica(51);
        // Week 52's Tradicional is 1,000 + 520 = 1,520 against 1,000 a year before, up 520 / 1,000
        // = 52.0 %; its Aplicación 159 − 52 = 107 against 159 falls 52 / 159 = 32.7 %.
        QCOMPARE(page.tooltip(0, week52).text, QStringLiteral("1,520"));
        QCOMPARE(page.tooltip(0, week52).detail, QStringLiteral("Año anterior 1,000 · ▲ 52.0 %"));
        QCOMPARE(page.tooltip(1, week52).detail, QStringLiteral("Año anterior 159 · ▼ 32.7 %")); // never stretched
        // Index 54 is week 55, whose year before is the absent week 3; index 0 is week 0, with
        // nothing a year earlier in the answer.
        QCOMPARE(page.tooltip(1, *page.state().semanaGrafica(54)).detail, QStringLiteral("Sin año anterior"));
        QCOMPARE(page.tooltip(0, *page.state().semanaGrafica(0)).detail, QStringLiteral("Sin año anterior"));

        page.state().tocaLeyenda(0); // "Tradicional" hidden: its shadow too, and "Aplicación" unstretched
        QVERIFY(noLastYear(TradicionalAnterior));
        // With Tradicional hidden the stretch ends, so Aplicación's shadow is drawn at its own
        // figures, 159, 158 and so on.
        QCOMPARE(points(1), (Parts{{{51, 159}, {52, 158}, {53, 157}}, {{55, 155}, {56, 154}, {57, 153}, {58, 152}}}));
        page.state().tocaLeyenda(0);
        page.state().tocaLeyenda(1); // "Aplicación" hidden
        QCOMPARE(points(0), tradicional);
        QVERIFY(noLastYear(AplicacionAnterior));
        page.state().tocaLeyenda(1);
        QTest::mouseClick(item, Qt::LeftButton); // and off
        QVERIFY(noLastYear(TradicionalAnterior) && noLastYear(AplicacionAnterior));
    }

    // While "Año anterior" is on the week table has last year's figure and
    // "Cambio": for a concept that adds up, both channels together; for an
    // average, each channel apart, since two averages do not add. They do not
    // sort, and a week of the first year has no figure there. The item is
    // reached and worked by keyboard.
    void lastYearColumns_data()
    {
        QTest::addColumn<QString>("concepto");
        QTest::addColumn<QStringList>("titles"); // from the fifth column on, as shown
        QTest::addColumn<QStringList>("spoken"); // the same, as read out
        QTest::addColumn<QStringList>("week52"); // its cells there
        // Week 52 against week 0: for the sum, 120 + 1,080 = 1,200 against 100 + 900 = 1,000, up
        // 20 %; for the average each channel apart, 120 against 100 and 1,080 against 900, each up
        // 20 %.
        QTest::newRow("sum") << "Venta" << QStringList{"Año anterior", "Cambio"}
                             << QStringList{"Año anterior", "Cambio"} << QStringList{"1,000.00", "▲ 20.0 %"};
        QTest::newRow("average") << "Ticket promedio"
                                 << QStringList{"Año ant.\nApl.", "Cambio\nApl.", "Año ant.\nTrad.", "Cambio\nTrad."}
                                 << QStringList{"Aplicación año anterior", "Cambio Aplicación",
                                                "Tradicional año anterior", "Cambio Tradicional"}
                                 << QStringList{"100.00", "▲ 20.0 %", "900.00", "▲ 20.0 %"};
    }
    void lastYearColumns()
    {
        QFETCH(QString, concepto);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, week52);
        const WeekValues values = twoYearsAndTwoWeeks();
        // Today 2025-01-08 falls in week 53, so week 52's change compares whole weeks.
        GraficasPage page(*backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), concepto},
                          nullptr, local(2025, 1, 8));
        page.resize(1280, 900);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        activate(&page);
        auto* table = page.findChild<QTableView*>();
        QAbstractItemModel* model = table->model();
        // With "Año anterior" off the table has its four usual columns.
        QCOMPARE(model->columnCount(), 4);

        // Tradicional's largest figure, 1,080, is nine times Aplicación's 120, so the Aplicación
        // legend item is named with ×9; Tab from it reaches the "Año anterior" item.
        QToolButton* aplicacion = buttonNamed(&page, QStringLiteral("Aplicación (escala ×9)"));
        QVERIFY(aplicacion);
        aplicacion->setFocus();
        QTest::keyClick(aplicacion, Qt::Key_Tab);
        QToolButton* item = buttonNamed(&page, QStringLiteral("Año anterior"));
        QCOMPARE(QApplication::focusWidget(), item);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Año anterior"));
        QVERIFY(accessible->state().checkable);
        QVERIFY(!accessible->state().checked);
        QTest::keyClick(item, Qt::Key_Space);
        QVERIFY(page.state().verAnioAnterior());
        QVERIFY(accessible->state().checked);

        QCOMPARE(model->columnCount(), 4 + titles.size());
        for (int c = 4; c < model->columnCount(); ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c - 4]);
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString(), spoken[c - 4]);
            // Row 52 is week 52 because the table keeps the answer's order until a sort.
            QCOMPARE(model->index(52, c).data().toString(), week52[c - 4]);
        }
        // The change cell is read out in words, coloured by its trend and right aligned, while the
        // year-before figure has no colour of its own.
        QCOMPARE(model->index(52, 5).data(Qt::AccessibleTextRole).toString(), QStringLiteral("sube 20.0 %"));
        QCOMPARE(model->index(52, 5).data(Qt::ForegroundRole).value<QColor>(),
                 change_text::color(change_text::Trend::up, false));
        QVERIFY(!model->index(52, 4).data(Qt::ForegroundRole).isValid());
        QVERIFY(model->index(52, 5).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QCOMPARE(model->index(51, 4).data().toString(), QString()); // no week 52 weeks before
        QCOMPARE(model->index(51, 5).data().toString(), QString());
        QCOMPARE(model->index(51, 4).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Sin año anterior"));

        auto* header = table->horizontalHeader();
        // Clicks on the two new columns leave the sort on column 0 and the first row on
        // 2023-12-31.
        for (int column : {4, 5}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, 5));
            QCOMPARE(page.state().columnaOrden(), 0);
            QCOMPARE(header->sortIndicatorSection(), 0);
            QCOMPARE(*page.state().listaTabla().first()->fecha_inicio, utc(2023, 12, 31)); // the answer's order
        }
        // Turning the item off removes the new columns again.
        QTest::keyClick(item, Qt::Key_Space);
        QCOMPARE(model->columnCount(), 4);
    }

    // With "Año anterior" on the table reads in full, with no horizontal
    // scrolling: beside the pie where both fit, the pie under it where not.
    void lastYearTableReadsInFull_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("lastYear");
        QTest::addColumn<QString>("concepto");
        QTest::addColumn<bool>("beside"); // the pie beside the table, or under it
        for (const QSize size : {QSize(800, 600), QSize(800, 700), QSize(1280, 900)}) {
            const QByteArray name = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow((name + " off").constData()) << size << false << "Venta" << true;
            QTest::newRow((name + " on").constData()) << size << true << "Venta" << (size.width() > 800);
            // Each channel apart: eight columns.
            QTest::newRow((name + " on, average").constData())
                << size << true << "Ticket promedio" << (size.width() > 800);
        }
    }
    void lastYearTableReadsInFull()
    {
        QFETCH(QSize, window);
        QFETCH(bool, lastYear);
        QFETCH(QString, concepto);
        QFETCH(bool, beside);
        // Millions, the widest figures the demo gives; its averages are thousands.
        const double scale = concepto == QLatin1String("Venta") ? 1 : 0.001;
        WeekValues values;
        for (int n = 0; n < 155; ++n)
            values.append({(1234567.89 + n) * scale, (2345678.91 + (n % 7) * 1000000.0) * scale});
        GraficasPage page(*backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), concepto},
                          nullptr, local(2026, 12, 15));
        page.resize(window);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        if (lastYear)
            page.state().tocaAnioAnterior();
        page.state().tocaFila(60); // a chosen week's texts are semi-bold
        // Posted layout requests are sent so the column widths reflect the current columns before
        // they are checked.
        for (QWidget* widget : page.findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        auto* table = page.findChild<QTableView*>();
        auto* header = table->horizontalHeader();
        // Four columns without "Año anterior", six with it for a sum, eight for an average.
        QCOMPARE(header->count(), !lastYear ? 4 : concepto == QLatin1String("Venta") ? 6 : 8);
        QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0); // the view lays its items out on a later pass
        QVERIFY(header->length() <= table->viewport()->width());
        // A section must be at least as wide as the widest line of its title in the header's font
        // and as its cells' size hint, so no title or figure is cut.
        for (int c = 0; c < header->count(); ++c) {
            const QFontMetrics title(table->model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>());
            int needed = 0; // the widest of the title's lines
            for (const QString& line : table->model()->headerData(c, Qt::Horizontal).toString().split(u'\n'))
                needed = std::max(needed, title.horizontalAdvance(line));
            QVERIFY2(header->sectionSize(c) >= needed, qPrintable(QString::number(c)));
            QVERIFY2(header->sectionSize(c) >= static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c),
                     qPrintable(QString::number(c)));
        }
        auto* pie = page.findChild<PieChartView*>();
        // The pie takes 35 % of the window's width, 280 pixels at 800 and 448 at 1280, beside the
        // table or under it.
        QCOMPARE(pie->width(), int(window.width() * 0.35));
        const QRect tableBox = table->geometry(), pieBox = pie->geometry();
        QVERIFY(!tableBox.intersects(pieBox));
        QVERIFY(table->parentWidget()->rect().contains(tableBox));
        QVERIFY(table->parentWidget()->rect().contains(pieBox));
        // beside means the pie starts right of the table's right edge; otherwise it starts below
        // the table's bottom.
        QCOMPARE(pieBox.left() > tableBox.right(), beside);
        QCOMPARE(pieBox.top() > tableBox.bottom(), !beside);
    }

    // While "Año anterior" is on, the export, the clipboard and the printed
    // table carry its two columns, empty for a week with no earlier one.
    void lastYearInExports()
    {
        // Today 2025-01-08 falls in week 53, so the last row's change reads "en curso".
        const WeekValues values = twoYearsAndTwoWeeks();
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2025, 1, 8));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        page.state().cambiaRango(utc(2023, 12, 31).addDays(7 * 51),
                                 utc(2023, 12, 31).addDays(7 * 54 - 1)); // weeks 51 to 53
        // Returns the header size of the report's first table block, or −1 when the report has
        // none.
        const auto printedColumns = [&] {
            for (const report::Block& block : page.informe().blocks)
                if (const auto* table = std::get_if<report::Table>(&block))
                    return table->header.size();
            return qsizetype(-1);
        };
        QCOMPARE(page.tablaExportable().headers.size(), 4);
        QCOMPARE(printedColumns(), 4);

        page.state().tocaAnioAnterior();
        const ExportTable table = page.tablaExportable();
        QCOMPARE(table.headers,
                 QStringList({"F. Inicio", "F. Término", "Aplicación", "Tradicional", "Año anterior", "Cambio"}));
        QCOMPARE(table.rows.size(), 3);
        // Week 51 (2024-12-22) has no week 52 weeks earlier, so both new cells are empty; week 52
        // gets 1,000 and 20 as numbers, the change also shown as text.
        QCOMPARE(table.rows[0][4].kind, ExportCell::Kind::Empty);
        QCOMPARE(table.rows[0][5].kind, ExportCell::Kind::Empty);
        QCOMPARE(table.rows[1][4].kind, ExportCell::Kind::Number);
        QCOMPARE(table.rows[1][4].number, 1000.0);
        QCOMPARE(table.rows[1][5].kind, ExportCell::Kind::Number);
        QCOMPARE(table.rows[1][5].number, 20.0);
        QCOMPARE(table.rows[1][5].shown, QStringLiteral("▲ 20.0 %"));
        QCOMPARE(table.rows[2][5].shown, QStringLiteral("en curso")); // the week of 8 January, today
        QCOMPARE(printedColumns(), 6);

        QGuiApplication::clipboard()->clear();
        // copia() is called directly; its text has the same columns as the export, with empty
        // fields for week 51.
        page.copia();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("F. Inicio\tF. Término\tAplicación\tTradicional\tAño anterior\tCambio\n"
                                "22 dic 24\t28 dic 24\t100.00\t900.00\t\t\n"
                                "29 dic 24\t4 ene 25\t120.00\t1,080.00\t1,000.00\t▲ 20.0 %\n"
                                "5 ene 25\t11 ene 25\t120.00\t1,080.00\t1,000.00\ten curso\n"));
    }

    // The week that holds today is marked as part of a week: in the table (its
    // end, its tooltip, italics, "en curso" for a change), in the trackball's
    // tooltips and in the chart (open markers), and in the chosen week's words.
    void weekInProgressMarked()
    {
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2025, 1, 8)); // a Wednesday, in week 53
        page.resize(1280, 900);
        page.show();
        page.state().aplicaRespuesta(weeks(twoYearsAndTwoWeeks()));
        // Weeks 0 to 53 with "Año anterior" on; week 53, 2025-01-05 to 2025-01-11, holds today.
        page.state().tocaAnioAnterior();
        QAbstractItemModel* model = page.findChild<QTableView*>()->model();
        // The notice names today, Wednesday the 8th, as how far the running week has got.
        const QString aviso = QStringLiteral("Semana en curso, hasta el mié 8");
        // In place of its end date the running week's F. Término cell reads "en curso", while its
        // spoken text keeps the end date and adds the notice.
        QCOMPARE(model->index(53, 1).data().toString(), QStringLiteral("en curso"));
        QCOMPARE(model->index(53, 1).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("11 ene 25, semana en curso, hasta el mié 8"));
        QCOMPARE(model->index(53, 3).data(Qt::ToolTipRole).toString(), aviso);
        QVERIFY(model->index(53, 3).data(Qt::FontRole).value<QFont>().italic());
        // The year-before figure shows in full, but the change reads "en curso" with no trend
        // colour.
        QCOMPARE(model->index(53, 4).data().toString(), QStringLiteral("1,000.00"));
        QCOMPARE(model->index(53, 5).data().toString(), QStringLiteral("en curso"));
        QVERIFY(!model->index(53, 5).data(Qt::ForegroundRole).isValid());
        // The week before is whole.
        QCOMPARE(model->index(52, 1).data().toString(), QStringLiteral("4 ene 25"));
        QVERIFY(!model->index(52, 1).data(Qt::ToolTipRole).isValid());
        QVERIFY(!model->index(52, 3).data(Qt::FontRole).value<QFont>().italic());

        const datosGraficas& running = *page.state().semanaGrafica(53);
        // The Tradicional tooltip's detail starts with the notice, then the year-before figure
        // 900, then "en curso" for the change; week 52's tooltip gives its whole change, 900 to
        // 1,080, up 20 %.
        QCOMPARE(page.tooltip(0, running).detail, aviso + QStringLiteral(" · Año anterior 900 · en curso"));
        QCOMPARE(page.tooltip(0, *page.state().semanaGrafica(52)).detail,
                 QStringLiteral("Año anterior 900 · ▲ 20.0 %"));
        auto* chart = page.findChild<LineChartView*>();
        // partial is the index of the running week in the chart.
        QCOMPARE(chart->chart().partial, 53);
        page.state().tocaEtiqueta(53);
        QVERIFY(chart->chosenWeekText().contains(aviso));

        // Open markers: the running week's point shows the card's white inside its ring.
        const chart::Layout& layout = chart->chartLayout();
        const QImage image = chart->grab().toImage();
        // Tradicional's 1,080 and Aplicación's 120 stretched ×9 both put week 53's points at
        // 1,080, so the pixel there, scaled by the grab's device pixel ratio, lies inside the open
        // markers and must be white.
        const double x = layout.xOf(53) * image.devicePixelRatio();
        const double y = layout.yOf(1080) * image.devicePixelRatio();
        QCOMPARE(image.pixelColor(QPoint(qRound(x), qRound(y))), QColor(Qt::white));
    }

    // The charts do not filter by client: while the home screen does, every
    // heading of the screen says so (its header, the export, the printed
    // report, the saved picture); without a client filter none does.
    void clientFilterNamedAsNotApplied_data()
    {
        QTest::addColumn<QString>("filtroClientes");
        QTest::addColumn<bool>("named");
        QTest::newRow("every client") << "%" << false;
        // A filter of "%" means every client; any other value, such as "10001|10002", must be
        // named in every heading.
        QTest::newRow("two clients") << "10001|10002" << true;
    }
    void clientFilterNamedAsNotApplied()
    {
        QFETCH(QString, filtroClientes);
        QFETCH(bool, named);
        const QString note = QStringLiteral("todos (las gráficas no se filtran por cliente)");
        // The braces fill the request's first five fields; filtroClientes is set apart afterwards.
        ChartsRequest solicitud{QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"),
                                QStringLiteral("Venta"), QStringLiteral("Centro")};
        solicitud.filtroClientes = filtroClientes;
        GraficasPage page(*backend_, solicitud, nullptr, local(2024, 3, 13));
        page.resize(800, 600);
        page.show();
        page.state().aplicaRespuesta(elevenWeeks());
        auto* header = page.findChild<QLabel*>(QStringLiteral("notaClientes"));
        // The note is looked up by object name; with no filter it may be absent or hidden, and
        // either passes.
        QCOMPARE(header && header->isVisible(), named);
        if (named)
            QCOMPARE(header->text(), QStringLiteral("Clientes: ") + note);

        const auto about = page.tablaExportable().about;
        const bool exported = std::any_of(about.cbegin(), about.cend(), [&](const auto& line) {
            return line.first == QLatin1String("Clientes") && line.second.shown == note;
        });
        QCOMPARE(exported, named);
        bool printed = false;
        for (const report::Block& block : page.informe().blocks)
            if (const auto* fields = std::get_if<report::Fields>(&block))
                printed = fields->lines.contains(qMakePair(QStringLiteral("Clientes"), note));
        QCOMPARE(printed, named);
        // The picture's heading: one line more than without the filter.
        ChartsRequest sinFiltro = solicitud;
        sinFiltro.filtroClientes = QStringLiteral("%");
        GraficasPage plain(*backend_, sinFiltro, nullptr, local(2024, 3, 13));
        plain.resize(800, 600);
        plain.show();
        plain.state().aplicaRespuesta(elevenWeeks());
        // A second page without the filter gives the picture height to compare against; the
        // filtered one must be taller by more than one line of the page's font.
        const int line = QFontMetrics(page.font()).lineSpacing();
        QCOMPARE(page.imagenGrafica().height() > plain.imagenGrafica().height() + line, named);
    }

    // After a sort the table shows its first rows, and Home and End go to the
    // first and the last week, choosing it.
    void sortShowsTheFirstRows()
    {
        WeekValues values;
        // 155 weeks from 2023-12-31, today in the last; Aplicación rises by one a week so every
        // row differs.
        for (int n = 0; n < 155; ++n)
            values.append({100.0 + n, 900.0});
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2026, 12, 15));
        page.resize(800, 600);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        auto* table = page.findChild<QTableView*>();
        // The scroll bar gets its range only once the view has laid out its rows, so it is polled
        // before scrolling to the bottom.
        QTRY_VERIFY(table->verticalScrollBar()->maximum() > 0);
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        auto* header = table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        QVERIFY(page.state().ordenAscendente()); // the newest first
        // processEvents lets any scrolling the sort posted run before the position is read.
        QCoreApplication::processEvents();
        QCOMPARE(table->verticalScrollBar()->value(), 0);
        QCOMPARE(table->rowAt(0), 0);

        table->setFocus();
        QTest::keyClick(table, Qt::Key_End);
        // End moves to and chooses the last row, 154, and scrolls it into the viewport's bottom;
        // Home goes back to row 0 and the top.
        QCOMPARE(table->currentIndex().row(), 154);
        QVERIFY(page.state().semanaTabla(154)->seleccionado);
        QCOMPARE(table->rowAt(table->viewport()->height() - 2), 154);
        QTest::keyClick(table, Qt::Key_Home);
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY(page.state().semanaTabla(0)->seleccionado);
        QCOMPARE(table->verticalScrollBar()->value(), 0);
    }

    // The pie says how to choose a week while none is chosen, and the chosen week's dates above it.
    void pieSaysWhatItShows()
    {
        GraficasPage page(
            *backend_, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")});
        page.resize(800, 600);
        page.show();
        page.state().aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        auto* pie = page.findChild<PieChartView*>();
        QVERIFY(pie);
        QCOMPARE(pie->accessibleName(), QStringLiteral("Semana elegida"));
        QCOMPARE(pie->property("emptyText").toString(), QStringLiteral("Elige una semana en la tabla o en la gráfica"));
        // With no week chosen the pie has no title and shows emptyText; choosing week 1 gives a
        // title with its start and end, clears emptyText and changes the picture.
        QVERIFY(pie->title().isEmpty());
        const QImage empty = pie->grab().toImage();
        page.state().tocaEtiqueta(1);
        QCOMPARE(pie->title(), QStringLiteral("Del 7 ene 24 al 13 ene 24"));
        QVERIFY(pie->property("emptyText").toString().isEmpty());
        QVERIFY(differingPixels(empty, pie->grab().toImage()) > 0);
    }

    // The range slider, for a screen reader: a slider named apart from the
    // table, its range as its value, each thumb on its own, the keys told.
    void sliderForScreenReaders_data() { addTimeZoneRows(); }
    void sliderForScreenReaders()
    {
        QFETCH(QByteArray, zone);
        const ScopedTimeZone scopedZone(zone);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2024, 3, 13));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(elevenWeeks());
        auto* slider = page.findChild<RangeSlider*>();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Slider);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Intervalo de semanas"));
        // Today 2024-03-13 gives the range 7 ene 24 to 16 mar 24 in every zone, and that range is
        // the value read out.
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("7 ene 24 a 16 mar 24"));
        QVERIFY(accessible->text(QAccessible::Description).startsWith(QStringLiteral("7 ene 24 a 16 mar 24. ")));
        // The key help must be in both the tooltip and the accessible description; the check looks
        // for the words for left and up.
        for (const QString& keys : {slider->toolTip(), accessible->text(QAccessible::Description)}) {
            QVERIFY2(keys.contains(QStringLiteral("izquierda")) && keys.contains(QStringLiteral("arriba")),
                     qPrintable(keys));
        }
        QCOMPARE(accessible->childCount(), 2);
        QAccessibleInterface* inicio = accessible->child(0);
        QAccessibleInterface* fin = accessible->child(1);
        QCOMPARE(inicio->text(QAccessible::Name), QStringLiteral("Inicio"));
        QCOMPARE(fin->text(QAccessible::Name), QStringLiteral("Fin"));
        QCOMPARE(inicio->text(QAccessible::Value), QStringLiteral("7 ene 24"));
        QCOMPARE(fin->text(QAccessible::Value), QStringLiteral("16 mar 24"));
        QCOMPARE(inicio->parent(), accessible);
        QCOMPARE(accessible->indexOfChild(fin), 1);
        // The start thumb's rectangle lies left of the end thumb's.
        QVERIFY(inicio->rect().center().x() < fin->rect().center().x());

        // Each thumb moves on its own, a week at a time.
        QVERIFY(inicio->actionInterface());
        // The increase action on Inicio moves the start a week later and decrease on Fin moves the
        // end a week earlier, each thumb alone.
        inicio->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(page.state().rango().first.date(), QDate(2024, 1, 14));
        fin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(page.state().rango().second.date(), QDate(2024, 3, 9));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("14 ene 24 a 9 mar 24"));
        QCOMPARE(inicio->text(QAccessible::Value), QStringLiteral("14 ene 24"));

        // The week table keeps its own name.
        QCOMPARE(QAccessible::queryAccessibleInterface(page.findChild<QTableView*>())->text(QAccessible::Name),
                 QStringLiteral("Semanas"));
    }

    // The line chart and the pie give the chosen week's figures; the chart
    // announces a new choice.
    void chartsForScreenReaders()
    {
        WeekValues values;
        for (int i = 0; i < 154; ++i)
            values.append({1000.0 + i, 2000.0 + i});
        // Week 153's figures are replaced so the chosen week's text has distinct numbers; its year
        // before, week 101, keeps Tradicional 2,101 and Aplicación 1,101.
        values[153] = {87543.0, 119974.25}; // the week of 6 dic 26
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2026, 12, 15));
        page.resize(1000, 800);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        auto* chart = page.findChild<LineChartView*>();
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(line->role(), QAccessible::Chart);
        QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Gráfica semanal"));
        // Before any week is chosen the chart's value says so and the pie has no children.
        QCOMPARE(line->text(QAccessible::Value), QStringLiteral("Ninguna semana elegida"));
        QVERIFY(line->text(QAccessible::Description).contains(QStringLiteral("tabla de semanas")));
        QAccessibleInterface* pie = QAccessible::queryAccessibleInterface(page.findChild<PieChartView*>());
        QCOMPARE(pie->role(), QAccessible::Chart);
        QCOMPARE(pie->childCount(), 0);
        QCOMPARE(pie->text(QAccessible::Description), QStringLiteral("Elige una semana en la tabla o en la gráfica"));

        page.state().tocaEtiqueta(153);

        QCOMPARE(line->text(QAccessible::Value),
                 QStringLiteral("Semana del 6 dic 26: Tradicional 119,974.25; Aplicación 87,543.00"));
        // Read aloud with the name where a bridge passes no value text.
        QVERIFY(line->text(QAccessible::Description).startsWith(line->text(QAccessible::Value) + QStringLiteral(". ")));
        QCOMPARE(pie->childCount(), 2);
        QCOMPARE(pie->child(0)->text(QAccessible::Name), QStringLiteral("Tradicional"));
        QCOMPARE(pie->child(0)->text(QAccessible::Value), QStringLiteral("119,974.25"));
        QCOMPARE(pie->child(1)->text(QAccessible::Name), QStringLiteral("Aplicación"));
        QCOMPARE(pie->child(1)->text(QAccessible::Value), QStringLiteral("87,543.00"));
        QCOMPARE(pie->child(1)->parent(), pie);

        // With "Año anterior" on, last year's figures follow, each with its change.
        page.state().tocaAnioAnterior();
        // Changes against week 101: (119,974.25 − 2,101) / 2,101 = 5,610.3 % and (87,543 − 1,101)
        // / 1,101 = 7,851.2 %, both up.
        QCOMPARE(line->text(QAccessible::Value),
                 QStringLiteral("Semana del 6 dic 26: Tradicional 119,974.25; Aplicación 87,543.00. Año anterior: "
                                "Tradicional 2,101.00, ▲ 5,610.3 %; Aplicación 1,101.00, ▲ 7,851.2 %"));
        // Week 0 has no week 52 weeks earlier, so the year-before part is a single phrase.
        page.state().tocaEtiqueta(0);
        QCOMPARE(line->text(QAccessible::Value),
                 QStringLiteral("Semana del 31 dic 23: Tradicional 2,000.00; Aplicación 1,000.00. Sin año anterior"));
    }

    // The screen's chart and the printed one lay the same weeks out alike: at
    // the chart's size, the same value ticks and the same week labels drawn,
    // last year's lines in both.
    void screenAndPaperAgree_data()
    {
        QTest::addColumn<int>("count"); // weeks in the answer
        QTest::addColumn<int>("first"); // the weeks in view
        QTest::addColumn<int>("last");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("lastYear");
        QTest::addColumn<QList<double>>("ticks");
        QTest::addColumn<int>("every");    // every n-th week labelled
        QTest::addColumn<QString>("bold"); // the chosen week's label, the one before the last in view
        // Tradicional runs 90,000 plus 1,000 a week, topping 100,000 at 11 weeks, 149,000 at 60
        // and 244,000 at 155; the ticks round those up to 100,000, 150,000 and 250,000. The bold
        // label is week last − 1: for 60 weeks, week 58, 2023-12-31 + 406 days = 2025-02-09.
        const QList<double> upTo150{0, 50000, 100000, 150000};
        const QList<double> upTo100{0, 20000, 40000, 60000, 80000, 100000};
        const QList<double> upTo250{0, 50000, 100000, 150000, 200000, 250000};
        // every is the labelling step each size gets; 60 weeks take every third label at 800
        // pixels and every second at 1280.
        QTest::newRow("11 weeks, 800") << 11 << 0 << 10 << QSize(800, 600) << false << upTo100 << 1 << "3 mar 24";
        QTest::newRow("60 weeks, 800, last year")
            << 60 << 0 << 59 << QSize(800, 600) << true << upTo150 << 3 << "9 feb 25";
        QTest::newRow("60 weeks, 1280, last year")
            << 60 << 0 << 59 << QSize(1280, 900) << true << upTo150 << 2 << "9 feb 25";
        QTest::newRow("60 weeks, some in view")
            << 60 << 40 << 55 << QSize(800, 700) << true << upTo150 << 1 << "12 ene 25";
        QTest::newRow("155 weeks, 800") << 155 << 0 << 154 << QSize(800, 600) << false << upTo250 << 6 << "6 dic 26";
        QTest::newRow("155 weeks, 1280, last year")
            << 155 << 0 << 154 << QSize(1280, 900) << true << upTo250 << 4 << "6 dic 26";
    }
    void screenAndPaperAgree()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QSize, window);
        QFETCH(bool, lastYear);
        QFETCH(QList<double>, ticks);
        QFETCH(int, every);
        QFETCH(QString, bold);
        WeekValues values;
        for (int i = 0; i < count; ++i)
            values.append({20000.0 + 500 * i, 90000.0 + 1000 * i});
        const QDateTime start = utc(2023, 12, 31);
        GraficasPage page(*backend_,
                          {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")},
                          nullptr, local(2023, 12, 31).addDays(7 * (count - 1) + 3));
        page.resize(window);
        page.show();
        page.state().aplicaRespuesta(weeks(values));
        // The range runs from week first's Sunday to week last's Saturday.
        page.state().cambiaRango(start.addDays(7 * first), start.addDays(7 * last + 6));
        if (lastYear)
            page.state().tocaAnioAnterior();
        page.state().tocaEtiqueta(last - 1); // the chosen week's label is bold and always drawn
        for (QWidget* widget : page.findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        auto* view = page.findChild<LineChartView*>();
        const chart::Layout& screen = view->chartLayout();
        // The printed chart is built from the same state with black and grey inks and laid out
        // with the printed font in the screen chart's own area, so any difference comes from the
        // description, not the size.
        const chart::LineChart printed = graficaImpresa(page.state(), QColor(Qt::black), QColor(Qt::gray));
        // In the very rectangle the screen's chart is laid out in.
        const chart::Layout paper = chart::layOut(printed, screen.area, fuenteGraficaImpresa());
        QCOMPARE(printed.lines[chart_drawing::TradicionalAnterior].visible, lastYear);
        QCOMPARE(printed.lines[chart_drawing::AplicacionAnterior].visible, lastYear);

        // Lists the value axis's tick values in the layout's order.
        const auto tickValues = [](const chart::Layout& layout) {
            QList<double> list;
            for (const chart::Label& label : layout.valueLabels)
                list << label.value;
            return list;
        };
        // Label texts with " (bold)" appended to bold ones, so the comparison also checks which
        // label is bold.
        const auto texts = [](const QList<chart::Label>& labels) {
            QStringList list;
            for (const chart::Label& label : labels)
                list << label.text + (label.bold ? QStringLiteral(" (bold)") : QString());
            return list;
        };
        QCOMPARE(tickValues(screen), ticks);
        QCOMPARE(tickValues(paper), ticks);
        QCOMPARE(texts(paper.valueLabels), texts(screen.valueLabels));
        QCOMPARE(texts(paper.categoryLabels), texts(screen.categoryLabels));
        QCOMPARE(screen.first, first);
        QCOMPARE(screen.last, last);
        QCOMPARE(paper.first, first);
        QCOMPARE(paper.last, last);
        QVERIFY(screen.categoryLabels.size() >= 2);
        // The gap between the first two labels is the labelling step, and the bold chosen week
        // must be among the labels.
        QCOMPARE(int(screen.categoryLabels[1].value - screen.categoryLabels[0].value), every);
        QVERIFY(texts(screen.categoryLabels).contains(bold + QStringLiteral(" (bold)")));
    }

    // Odd charts lay out and paint without harm: the axis from zero in whole
    // steps, the range within the weeks, nothing drawn where there is no room.
    void chartLayoutEdges_data()
    {
        QTest::addColumn<QList<double>>("values"); // one line, a week each
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("inView"); // weeks in view
        const QSizeF usual(800, 400);
        // first and last of −1 leave every week in view. An empty or all-zero line still gets an
        // axis from 0 to 1; negative figures take it below zero, −120 giving −150 at the bottom
        // and 40 giving 50 at the top.
        QTest::newRow("no weeks") << QList<double>{} << -1 << -1 << usual << 0.0 << 1.0 << 0;
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << -1 << -1 << usual << 0.0 << 1.0 << 3;
        QTest::newRow("negative") << QList<double>{-120, 40, 10} << -1 << -1 << usual << -150.0 << 50.0 << 3;
        QTest::newRow("one week") << QList<double>{7} << 0 << 0 << usual << 0.0 << 8.0 << 1;
        // A last past the end is cut to the last week, leaving 1 to 2 of 0 to 2; reversed limits
        // show all three weeks.
        QTest::newRow("limits past the end") << QList<double>{1, 2, 3} << 1 << 9 << usual << 0.0 << 3.0 << 2;
        QTest::newRow("limits reversed") << QList<double>{1, 2, 3} << 2 << 0 << usual << 0.0 << 3.0 << 3;
        // A 20 by 10 area leaves no room for a plot, yet the plot's sizes may not go negative.
        QTest::newRow("no room") << QList<double>{1, 2, 3} << -1 << -1 << QSizeF(20, 10) << 0.0 << 3.0 << 3;
    }
    void chartLayoutEdges()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QSizeF, size);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, inView);
        // One red line with a category per value, the trackball on week 0, and a tooltip function
        // giving the same red "1" for any line and week.
        chart::LineChart description;
        chart::Line line;
        line.color = Qt::red;
        for (int i = 0; i < values.size(); ++i) {
            description.categories << QString::number(i);
            line.values << values[i];
        }
        description.lines << line;
        description.first = first;
        description.last = last;
        description.trackball = 0;
        description.tooltip = [](int, int) { return chart::Tooltip{Qt::red, QStringLiteral("1"), {}}; };
        // This layout uses the application font, not the printed one.
        const chart::Layout layout = chart::layOut(description, QRectF(QPointF(), size), QApplication::font());
        QCOMPARE(layout.low, low);
        QCOMPARE(layout.high, high);
        QCOMPARE(layout.last - layout.first + 1, inView);
        QVERIFY(layout.plot.width() >= 0 && layout.plot.height() >= 0);
        // The value labels run from low to high on every row, the empty one included.
        QCOMPARE(layout.valueLabels.first().value, low);
        QCOMPARE(layout.valueLabels.last().value, high);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Painting the chart, the trackball and its tooltips must run through on every row, the
        // empty and cramped ones included; nothing drawn is checked.
        chart::paint(painter, description, layout, chart::Inks{});
        chart::paintTrackball(painter, layout, chart::placeTooltips(description, layout));
    }

    void openedFromHomeAgainstDemoBackend()
    {
        // A DemoServer is started and both of the provider's origins point at it; the whole app is
        // built on it so the page is opened from the home screen.
        DemoServer demo;
        QVERIFY(demo.start());
        DatabaseProvider provider(demo.origin(), demo.origin());
        MyApp root(provider);
        root.resize(1000, 800);
        root.show();
        HomePage* home = root.homePage();
        // Loading the home screen from the demo server is given up to fifteen seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!home->state().cargandoDatos(), 15000);
        auto* table = home->findChild<SummaryTable*>();
        auto* button = table->botonGraficas(0);
        QTest::mouseClick(button, Qt::LeftButton);
        GraficasPage* page = nullptr;
        QTRY_VERIFY((page = root.findChild<GraficasPage*>()));
        // The page carries the home row's concept, trimmed, and the same textoSucursales as the
        // home screen.
        QCOMPARE(page->state().concepto(), home->state().listaDatos()[0].concepto->trimmed());
        QCOMPARE(page->state().textoSucursales(), home->state().textoSucursales()); // named in the exported heading
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().listaGrafica().isEmpty(), 15000);
        // The demo answers at least a year of weeks.
        QVERIFY(page->state().listaGrafica().size() >= 52);
        // The first week's last year comes from the demo's 2023, asked for when "Año anterior" is turned on.
        const datosGraficas& primera = *page->state().semanaGrafica(0);
        // The first week's year before is not in the first answer; turning "Año anterior" on has
        // the page ask for it, and it arrives as the week starting 2023-01-01, 364 days before
        // 2023-12-31.
        QVERIFY(!page->state().anioAnterior(primera));
        page->state().tocaAnioAnterior();
        QTRY_VERIFY_WITH_TIMEOUT(page->state().anioAnterior(primera), 15000);
        QCOMPARE(page->state().anioAnterior(primera)->fecha_inicio->date(), QDate(2023, 1, 1));
        // cFecha_Inicio uses a four-digit year, unlike the short dates elsewhere.
        QCOMPARE(page->state().listaGrafica().first()->cFecha_Inicio.value(), QStringLiteral("31 dic 2023"));
        QVERIFY(*page->state().maximoEje() >= 0);
        QVERIFY(page->isVisible());

        // The QPointer turns null once the page is destroyed, which is how leaving the page is
        // seen.
        QPointer<GraficasPage> alive(page);
        QToolButton* back = nullptr;
        // The last visible Volver button is kept.
        for (auto* b : page->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Volver") && b->isVisible())
                back = b;
        activate(&root);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QVERIFY(home->isVisible());
        // Focus returns to the charts button of the row the page was opened from.
        QTRY_COMPARE(QApplication::focusWidget(), button); // back on the row the charts came from

        // By keyboard alone: another row's button, and back with Escape.
        QToolButton* other = table->botonGraficas(1);
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        QTRY_VERIFY((page = root.findChild<GraficasPage*>()));
        alive = page;
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().listaGrafica().isEmpty(), 15000);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
        QTRY_COMPARE(QApplication::focusWidget(), other);
    }

private:
    // Makes the page the active window and waits for it so shortcuts and focus changes reach it; a
    // QVERIFY failure here ends only this helper but still fails the case.
    static void activate(QWidget* page)
    {
        QApplication::setActiveWindow(page);
        QVERIFY(QTest::qWaitForWindowActive(page));
    }

    // Declared first, so it is constructed before the other members and destroyed after them;
    // every case without a zone row runs under UTC.
    const ScopedTimeZone utc_{QByteArrayLiteral("UTC")}; // a row of zones sets its own for its test
    // Removed with its files when the test object is destroyed; the export and picture cases write
    // into it.
    QTemporaryDir home_;
    // Created in initTestCase and shared by every case that does not bring its own source.
    std::unique_ptr<ScriptedBackend> backend_;
};

// QTEST_MAIN creates the application object the widgets need and runs the slots; the moc include
// is needed because GraficasTest is a Q_OBJECT defined in this .cpp.
QTEST_MAIN(GraficasTest)
#include "tst_graficas.moc"
