// The charts screen: the week model, the creation steps and the query, escala
// and the stretch rule, the axis labels, sorting, the chosen week, and the
// page driven from the home screen against the demo backend.
#include "backend/database_connect.h"
#include "components/alert_overlay.h"
#include "components/chart_weeks.h"
#include "components/graficas_page.h"
#include "components/home_page.h"
#include "components/line_chart_view.h"
#include "components/range_slider.h"
#include "components/summary_table.h"
#include "ff/formats.h"
#include "my_app.h"
#include "support/demo_server.h"
#include "support/scripted_endpoint.h"

#include "support/private_home.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QLineSeries>
#include <QStackedWidget>
#include <QPieSeries>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <ctime>

using namespace chart_weeks;

namespace {

const QString kPrimaryPath = QStringLiteral("/phpapi/talvoro.php");

QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

// Weeks from Sunday 2023-12-31 on, with the given values (app, tradicional).
QList<datosGraficas> weeks(const QList<QPair<double, double>>& values)
{
    QList<datosGraficas> list;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString start = QDate(2023, 12, 31).addDays(7 * i).toString(Qt::ISODate);
        const QString end = QDate(2023, 12, 31).addDays(7 * i + 6).toString(Qt::ISODate);
        const std::string json = R"({"fecha_inicio":{"date":")" + start.toStdString() + R"( 00:00:00.000000"},)"
                                 R"("fecha_termino":")" + end.toStdString() + R"(","valor_app":")"
                                 + std::to_string(values[i].first) + R"(","valor_tradicional":")"
                                 + std::to_string(values[i].second) + R"("})";
        list.append(datosGraficas::fromJson(ordered_json::parse(json)));
    }
    return list;
}

// The same weeks as the backend's answer: (week number from 2023-12-31, app, tradicional).
std::string weeksAnswer(const QList<std::tuple<int, double, double>>& values)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [week, app, tradicional] : values)
        list.push_back({{"fecha_inicio", QDate(2023, 12, 31).addDays(7 * week).toString(Qt::ISODate).toStdString()},
                        {"fecha_termino", QDate(2023, 12, 31).addDays(7 * week + 6).toString(Qt::ISODate).toStdString()},
                        {"valor_app", std::to_string(app)},
                        {"valor_tradicional", std::to_string(tradicional)}});
    return nlohmann::ordered_json{{"datos_grafica", list}}.dump();
}

QToolButton* buttonNamed(QWidget* page, const QString& name)
{
    for (auto* button : page->findChildren<QToolButton*>())
        if (button->accessibleName() == name && button->isVisible())
            return button;
    return nullptr;
}

QFileDialog* saveDialog(QWidget* page)
{
    QFileDialog* dialog = nullptr;
    [&] { QTRY_VERIFY((dialog = page->findChild<QFileDialog*>(QStringLiteral("dialogoGuardar")))); }();
    return dialog;
}

void setTimeZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class GraficasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
        // Queries go to a scripted endpoint that records them and answers nothing useful.
        endpoint_ = std::make_unique<ScriptedEndpoint>(DEMO_CERT_FILE, DEMO_KEY_FILE);
        endpoint_->handle(kPrimaryPath, [this](const httplib::Request& request, httplib::Response& response) {
            if (request.body.find(R"("action":"")") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs_));
            response.status = answerStatus_;
            response.set_content(answerBody_, "application/json; charset=utf-8");
        });
        DatabaseProvider::setOrigins(endpoint_->origin(), endpoint_->origin());
    }

    void cleanup()
    {
        setTimeZone("UTC");
        answerStatus_ = 200;
        answerBody_ = R"({"datos_grafica":[]})";
        answerDelayMs_ = 0;
        endpoint_->clearReceived();
    }

    void weekAlignment_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("sunday");
        QTest::addColumn<QDateTime>("saturday");
        QTest::newRow("wednesday") << utc(2025, 3, 12) << utc(2025, 3, 9) << utc(2025, 3, 15);
        QTest::newRow("sunday") << utc(2025, 3, 16) << utc(2025, 3, 16) << utc(2025, 3, 22);
        QTest::newRow("saturday") << utc(2025, 3, 15) << utc(2025, 3, 9) << utc(2025, 3, 15);
        QTest::newRow("month wrap") << utc(2025, 3, 1) << utc(2025, 2, 23) << utc(2025, 3, 1);
        QTest::newRow("year wrap") << utc(2025, 1, 2) << utc(2024, 12, 29) << utc(2025, 1, 4);
        QTest::newRow("local sunday kept") << local(2025, 3, 16) << local(2025, 3, 16) << utc(2025, 3, 22);
    }
    void weekAlignment()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, sunday);
        QFETCH(QDateTime, saturday);
        QCOMPARE(aDomingo(date), sunday);
        QCOMPARE(aDomingo(date).timeSpec(), sunday.timeSpec());
        QCOMPARE(aSabado(date), saturday);
        QCOMPARE(aSabado(date).timeSpec(), Qt::UTC);
    }

    void dateNormalisation()
    {
        QCOMPARE(fechaUtc(2025, 3, 0), utc(2025, 2, 28));
        QCOMPARE(fechaUtc(2024, 3, -1), utc(2024, 2, 28));
        QCOMPARE(fechaUtc(2025, 1, 32), utc(2025, 2, 1));
        QCOMPARE(fechaUtc(2025, 0, 15), utc(2024, 12, 15));
        QCOMPARE(fechaUtc(2025, -1, 30), utc(2024, 11, 30));
        QCOMPARE(fechaUtc(2025, 4 - 2, 30), utc(2025, 3, 2)); // 30 February
        QCOMPARE(fechaUtc(2024, 4 - 2, 30), utc(2024, 3, 1));
    }

    void creationSteps_data()
    {
        QTest::addColumn<QDateTime>("hoy");
        QTest::addColumn<QDate>("rangeStart");
        QTest::addColumn<QDate>("rangeEnd");
        QTest::addColumn<QDate>("sliderEnd");
        QTest::newRow("wednesday") << local(2025, 3, 12) << QDate(2025, 1, 12) << QDate(2025, 3, 15) << QDate(2025, 3, 16);
        QTest::newRow("sunday") << local(2025, 3, 16) << QDate(2025, 1, 12) << QDate(2025, 3, 22) << QDate(2025, 3, 23);
        QTest::newRow("saturday") << local(2025, 3, 15) << QDate(2025, 1, 12) << QDate(2025, 3, 15) << QDate(2025, 3, 16);
        QTest::newRow("january") << local(2025, 1, 20) << QDate(2024, 11, 17) << QDate(2025, 1, 25) << QDate(2025, 1, 26);
        QTest::newRow("year end") << local(2024, 12, 31) << QDate(2024, 10, 27) << QDate(2025, 1, 4) << QDate(2025, 1, 5);
    }
    void creationSteps()
    {
        QFETCH(QDateTime, hoy);
        QFETCH(QDate, rangeStart);
        QFETCH(QDate, rangeEnd);
        QFETCH(QDate, sliderEnd);
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"),
                          nullptr, hoy);
        QCOMPARE(page.fechaMinima, utc(2024, 1, 1));
        QCOMPARE(page.fechaMaxima, QDateTime(sliderEnd, QTime(0, 0), Qt::UTC));
        QCOMPARE(page.rango.first, QDateTime(rangeStart, QTime(0, 0), Qt::UTC));
        QCOMPARE(page.rango.second, QDateTime(rangeEnd, QTime(0, 0), Qt::UTC));

        QTRY_COMPARE(endpoint_->received().size(), 2);
        const auto query = nlohmann::json::parse(endpoint_->received()[1].body.toStdString());
        QCOMPARE(QString::fromStdString(query["action"].get<std::string>()), QStringLiteral("graficas"));
        QCOMPARE(QString::fromStdString(query["sucursales"].get<std::string>()), QStringLiteral("01"));
        QCOMPARE(QString::fromStdString(query["vendedores"].get<std::string>()), QStringLiteral("%"));
        QCOMPARE(QString::fromStdString(query["tipo"].get<std::string>()), QStringLiteral("Venta"));
        QCOMPARE(QString::fromStdString(query["inicio"].get<std::string>()), QStringLiteral("20231231"));
        QCOMPARE(QString::fromStdString(query["termino"].get<std::string>()), rangeEnd.toString(u"yyyyMMdd"));
    }

    void escalaAndStretch()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.aplicaRespuesta(weeks({{250000, 1000000}, {100000, 10}}));
        QCOMPARE(*page.escala, 4.0);
        QCOMPARE(*page.listaGrafica[1]->valor_app_Escalado, 400000.0);
        QCOMPARE(valorAplicacion(*page.listaGrafica[1], true, 4), 400000.0);
        QCOMPARE(valorAplicacion(*page.listaGrafica[1], false, 4), 100000.0); // "Tradicional" hidden
        QCOMPARE(valorAplicacion(*page.listaGrafica[1], true, 1.1), 100000.0); // 1.1 never stretches

        GraficasPage noApp(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        noApp.aplicaRespuesta(weeks({{0, 5}, {0, 7}}));
        QCOMPARE(*noApp.escala, 0.0);
        QCOMPARE(*noApp.listaGrafica[0]->valor_app_Escalado, 0.0);
    }

    void emptyAnswerKeepsLoading()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.aplicaRespuesta({});
        QVERIFY(page.listaGrafica.isEmpty());
        QVERIFY(!page.escala);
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
        QTest::newRow("mil") << 500000.0 << 2.2 << true << true << "500 mil  |  227.3 mil";
        QTest::newRow("millones") << 5000000.0 << 2.2 << true << true << "5 millones  |  2.3 millones";
        QTest::newRow("no unit") << 1000.0 << 2.2 << true << true << "1 mil  |  454.5";
        QTest::newRow("zero") << 0.0 << 2.2 << true << true << "0";
        QTest::newRow("two") << 2.0 << 2.2 << true << true << "2";
        QTest::newRow("escala 1.1") << 500000.0 << 1.1 << true << true << "500 mil";
        QTest::newRow("tradicional hidden") << 500000.0 << 2.2 << false << true << "500 mil";
        QTest::newRow("aplicacion hidden") << 500000.0 << 2.2 << true << false << "500 mil";
        QTest::newRow("decimal comma") << 2500000.0 << 1.0 << true << true << "2,5 millones";
    }
    void axisLabels()
    {
        QFETCH(double, value);
        QFETCH(double, escala);
        QFETCH(bool, tradicional);
        QFETCH(bool, aplicacion);
        QFETCH(QString, label);
        QCOMPARE(etiquetaEje(value, formats::compactLong(value, "es"), tradicional, aplicacion, escala), label);
    }

    void shortDates()
    {
        QCOMPARE(fechaFormat(utc(2024, 1, 7)), QStringLiteral("7 ene 24"));
        QCOMPARE(fechaFormat(utc(2024, 9, 15)), QStringLiteral("15 sept 24"));
    }

    void sortRequests()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.resize(1000, 800);
        page.show();
        page.aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        auto* header = page.findChild<QTableView*>()->horizontalHeader();
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        const auto apps = [](const QList<GraficasPage::Semana>& list) {
            QList<double> values;
            for (const auto& s : list)
                values << *s->valor_app;
            return values;
        };
        const QList<double> chartOrder{300, 100, 200};

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(page.columnaOrden, 2);
        QVERIFY(page.ordenAscendente);
        QCOMPARE(apps(page.listaTabla), QList<double>({300, 200, 100})); // "ascending" shows the largest first
        QCOMPARE(apps(page.listaGrafica), chartOrder);                    // the chart back in start-date order

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QVERIFY(!page.ordenAscendente);
        QCOMPARE(apps(page.listaTabla), QList<double>({100, 200, 300}));
        QCOMPARE(apps(page.listaGrafica), chartOrder);

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(page.columnaOrden, 2); // "F. Termino" does not sort

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(page.columnaOrden, 0);
        QCOMPARE(apps(page.listaTabla), QList<double>({200, 100, 300})); // the latest week first
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void chosenWeekFromTableThenLabel()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.resize(1000, 800);
        page.show();
        page.aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        auto* table = page.findChild<QTableView*>();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
        QVERIFY(page.listaGrafica[0]->seleccionado);
        QCOMPARE(page.periodoSeleccionado, QStringLiteral("31 dic 23"));

        auto* chart = page.findChild<LineChartView*>();
        QTest::qWait(50);
        QTRY_COMPARE(chart->categoryLabels().size(), 3);
        const auto label = chart->categoryLabels()[2];
        // A point on the slanted label, a little down-left of where it meets the axis.
        const QPointF onLabel = QPointF(label.box.right() - 4 - 12, label.box.top() + 6 + 12);
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, onLabel.toPoint());
        QVERIFY(!page.listaGrafica[0]->seleccionado);
        QVERIFY(page.listaGrafica[2]->seleccionado);
        QCOMPARE(page.periodoSeleccionado, QStringLiteral("14 ene 24"));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows()[0].row(), 2);
        QCOMPARE(page.listaPastel.size(), 2);
        QCOMPARE(page.listaPastel[0].canal.value(), QStringLiteral("Tradicional"));
        QCOMPARE(*page.listaPastel[0].valor, 20.0);
        QCOMPARE(*page.listaPastel[1].valor, 200.0);
        QChartView* pie = nullptr;
        for (auto* view : page.findChildren<QChartView*>())
            if (view->accessibleName() == QStringLiteral("Semana elegida"))
                pie = view;
        auto* slices = qobject_cast<QPieSeries*>(pie->chart()->series().first());
        QCOMPARE(slices->slices()[1]->label(), QStringLiteral("200"));

        page.tocaEtiqueta(-1);
        page.tocaEtiqueta(3);
        QCOMPARE(page.periodoSeleccionado, QStringLiteral("14 ene 24")); // nothing changed
    }

    void tooltipsShowRealValues()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.aplicaRespuesta(weeks({{1000, 4000}}));
        page.listaGrafica[0]->valor_app_Escalado = 4000;
        QCOMPARE(page.tooltip(1, *page.listaGrafica[0]).text, QStringLiteral("1,000"));
        QCOMPARE(page.tooltip(1, *page.listaGrafica[0]).color, QColor::fromRgba(0xFF5C1AAB));
        QCOMPARE(page.tooltip(0, *page.listaGrafica[0]).text, QStringLiteral("4,000"));
        QCOMPARE(page.tooltip(0, *page.listaGrafica[0]).color, QColor::fromRgba(0xFFFD7613));
    }

    void legendTogglesLines()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.resize(1000, 800);
        page.show();
        page.aplicaRespuesta(weeks({{100, 1000}, {50, 500}}));
        auto* chart = page.findChild<LineChartView*>();
        QToolButton* tradicional = nullptr;
        for (auto* button : page.findChildren<QToolButton*>())
            if (button->accessibleName() == QStringLiteral("Tradicional"))
                tradicional = button;
        QVERIFY(tradicional);
        QCOMPARE(chart->series(1)->at(0).y(), 1000.0); // stretched
        QTest::mouseClick(tradicional, Qt::LeftButton);
        QVERIFY(!page.verTradicional);
        QVERIFY(!chart->series(0)->isVisible());
        QCOMPARE(chart->series(1)->at(0).y(), 100.0); // its own values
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
    void sliderInTimeZones()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, lowest);
        QFETCH(double, maximoEje);
        setTimeZone(zone.constData());
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"),
                          nullptr, local(2024, 1, 17));
        page.resize(1000, 800);
        page.show();
        page.aplicaRespuesta(weeks({{1, 1}, {2, 2}, {3, 3}}));
        auto* slider = page.findChild<RangeSlider*>();
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
        QTest::mouseMove(slider, QPoint(-50, slider->height() / 2));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
        QCOMPARE(page.rango.first.date(), lowest);
        QCOMPARE(*page.minimoEje, 0.0);
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
        QCOMPARE(*page.maximoEje, maximoEje);
        // A missing week does not blank the chart: the axis falls back to the last week.
        QCOMPARE(page.findChild<LineChartView*>()->chart()->axes(Qt::Horizontal).first()->property("max").toDouble(), 2.5);
    }

    void failureShowsErrorOverTheCharts()
    {
        answerStatus_ = 500;
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.resize(800, 600);
        page.show();
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page.findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        QCOMPARE(page.findChild<QStackedWidget*>()->currentIndex(), 0);
    }

    void closedPageIgnoresLateAnswer()
    {
        answerDelayMs_ = 200;
        answerBody_ = R"({"datos_grafica":[{"fecha_inicio":"2024-01-07","fecha_termino":"2024-01-13","valor_app":"1","valor_tradicional":"2"}]})";
        auto* page = new GraficasPage(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        QTest::qWait(50);
        delete page;
        QTest::qWait(400); // the answer arrives for nobody
    }

    void exportAndCopyFollowTheTableOrder()
    {
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral(" Venta "));
        page.resize(1000, 800);
        page.show();
        page.aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        page.ordena(2, true); // the largest "Aplicación" first
        activate(&page);

        QToolButton* exportar = buttonNamed(&page, QStringLiteral("Exportar"));
        QVERIFY(exportar);
        QCOMPARE(exportar->toolTip(), QStringLiteral("Exportar (Ctrl+S)"));
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        QFileDialog* dialog = saveDialog(&page);
        QVERIFY(dialog);
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Talvoro Venta %1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate)));
        const QString path = home_.filePath(QStringLiteral("semanas.csv"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // what the dialog's "Guardar" does
        QTRY_VERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll().mid(3)),
                 QStringLiteral("F. Inicio,F. Termino,Aplicación,Tradicional\r\n"
                                "2023-12-31,2024-01-06,300,10\r\n"
                                "2024-01-14,2024-01-20,200,20\r\n"
                                "2024-01-07,2024-01-13,100,30\r\n"));

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(page.findChild<QTableView*>(), Qt::Key_C, Qt::ControlModifier); // the table's focus copies all
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasHtml());
        QCOMPARE(data->text(), QStringLiteral("F. Inicio\tF. Termino\tAplicación\tTradicional\n"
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
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
        page.resize(800, 600);
        page.show();
        page.aplicaRespuesta(weeks({{300, 10}, {100, 30}, {200, 20}}));
        QToolButton* imagen = buttonNamed(&page, QStringLiteral("Guardar imagen"));
        QVERIFY(imagen);
        QCOMPARE(imagen->toolTip(), QStringLiteral("Guardar imagen (%1)")
                                        .arg(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText)));
        activate(&page);
        // Tab reaches both new buttons after "Volver".
        QToolButton* volver = buttonNamed(&page, QStringLiteral("Volver"));
        volver->setFocus();
        QTest::keyClick(volver, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttonNamed(&page, QStringLiteral("Exportar")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), imagen);
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QFileDialog* dialog = saveDialog(&page);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("Imagen PNG (*.png)")}));
        const QString path = home_.filePath(QStringLiteral("grafica"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // what the dialog's "Guardar" does
        QTRY_VERIFY(QFile::exists(path + QStringLiteral(".png")));

        QImage image(path + QStringLiteral(".png"));
        auto* chart = page.findChild<LineChartView*>();
        const QToolButton* legend = buttonNamed(&page, QStringLiteral("Tradicional"));
        const int top = legend->mapTo(chart->parentWidget(), QPoint()).y();
        QCOMPARE(image.width(), 2 * chart->width());
        QCOMPARE(image.height(), 2 * (chart->geometry().bottom() - top + 1));
        // The legend's swatch and the lines are in it.
        bool tradicional = false;
        for (int y = 0; y < image.height() && !tradicional; y += 2)
            for (int x = 0; x < image.width() && !tradicional; x += 2)
                tradicional = image.pixelColor(x, y) == QColor::fromRgba(0xFFFD7613);
        QVERIFY(tradicional);
    }

    void reloadKeepsTheView()
    {
        answerBody_ = weeksAnswer({{0, 300, 10}, {1, 100, 30}, {2, 200, 20}, {3, 50, 40}});
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"),
                          nullptr, local(2024, 1, 24));
        page.resize(1000, 800);
        page.show();
        QTRY_COMPARE(page.listaGrafica.size(), 4);
        page.tocaLeyenda(0);                                 // "Tradicional" hidden
        page.ordena(3, true);                                // the largest "Tradicional" first
        page.ordena(3, false);                               // then the smallest first
        page._muestraGraficaPastel(page.listaGrafica[2]);     // 14 ene 24
        page.cambiaRango(utc(2024, 1, 7), utc(2024, 1, 20)); // weeks 1 and 2
        const auto rango = page.rango;
        const auto tradicionales = [&page] {
            QList<double> values;
            for (const auto& s : page.listaTabla)
                values << *s->valor_tradicional;
            return values;
        };

        // New figures, one week fewer: the view stays as it was.
        answerBody_ = weeksAnswer({{0, 300, 15}, {1, 100, 5}, {2, 250, 25}});
        activate(&page);
        QTest::keyClick(&page, Qt::Key_F5);
        QTRY_COMPARE(page.listaGrafica.size(), 3);
        QVERIFY(!page.verTradicional);
        QVERIFY(!page.findChild<LineChartView*>()->series(0)->isVisible());
        QCOMPARE(page.columnaOrden, 3);
        QVERIFY(!page.ordenAscendente);
        QCOMPARE(tradicionales(), QList<double>({5, 15, 25}));
        QCOMPARE(page.rango, rango);
        QCOMPARE(*page.minimoEje, 1.0);
        QCOMPARE(*page.maximoEje, 2.0);
        QCOMPARE(page.periodoSeleccionado, QStringLiteral("14 ene 24"));
        QCOMPARE(*page.listaPastel[1].valor, 250.0);
        QCOMPARE(page.findChild<QTableView*>()->selectionModel()->selectedRows()[0].row(), 2);

        // The chosen week is gone: no week is chosen.
        answerBody_ = weeksAnswer({{0, 1, 1}, {1, 2, 2}});
        QTest::keyClick(&page, Qt::Key_F5);
        QTRY_COMPARE(page.listaGrafica.size(), 2);
        QVERIFY(page.periodoSeleccionado.isEmpty());
        QVERIFY(page.listaPastel.isEmpty());
        QVERIFY(page.findChild<QTableView*>()->selectionModel()->selectedRows().isEmpty());
    }

    void escapeClosesTheAlertThenGoesBack()
    {
        answerStatus_ = 500;
        GraficasPage page(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta"));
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

    void openedFromHomeAgainstDemoBackend()
    {
        DemoServer demo;
        QVERIFY(demo.start());
        DatabaseProvider::setOrigins(demo.origin(), demo.origin());
        MyApp root;
        root.resize(1000, 800);
        root.show();
        HomePage* home = root.homePage();
        QTRY_VERIFY_WITH_TIMEOUT(!home->cargandoDatos, 15000);
        auto* table = home->findChild<SummaryTable*>();
        auto* button = table->cellWidget(1, 0)->findChild<QToolButton*>();
        QTest::mouseClick(button, Qt::LeftButton);
        GraficasPage* page = nullptr;
        QTRY_VERIFY((page = root.findChild<GraficasPage*>()));
        QCOMPARE(page->concepto, home->listaDatos[0].concepto->trimmed());
        QCOMPARE(page->textoSucursales, home->textoSucursales); // named in the exported heading
        QTRY_VERIFY_WITH_TIMEOUT(!page->listaGrafica.isEmpty(), 15000);
        QVERIFY(page->listaGrafica.size() >= 52);
        QCOMPARE(page->listaGrafica.first()->cFecha_Inicio.value(), QStringLiteral("31 dic 2023"));
        QVERIFY(*page->maximoEje >= 0);
        QVERIFY(page->isVisible());

        QPointer<GraficasPage> alive(page);
        QToolButton* back = nullptr;
        for (auto* b : page->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Volver") && b->isVisible())
                back = b;
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QVERIFY(home->isVisible());
        DatabaseProvider::setOrigins(endpoint_->origin(), endpoint_->origin());
    }

private:
    static void activate(QWidget* page)
    {
        QApplication::setActiveWindow(page);
        QVERIFY(QTest::qWaitForWindowActive(page));
    }

    QTemporaryDir home_;
    std::unique_ptr<ScriptedEndpoint> endpoint_;
    int answerStatus_ = 200;
    std::string answerBody_ = R"({"datos_grafica":[]})";
    int answerDelayMs_ = 0;
};

QTEST_MAIN(GraficasTest)
#include "tst_graficas.moc"
