// The charts screen's rules on their own, against a scripted data source:
// the table's sort and the chart's order, the axis limits of a range, the
// chosen week, escala, last year's weeks, and what a reload keeps. No widget,
// no backend.
#include "screens/charts/logic/chart_weeks.h"
#include "screens/charts/logic/charts_state.h"
#include "support/arrival_orders.h"
#include "support/captured_output.h"
#include "support/scripted_source.h"
#include "support/time_zone.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Every date the helpers build is midnight UTC, so the days between two week starts are an exact
// multiple of 7 and numeros can turn them back into a week number.
QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// Week n runs from Sunday 2023-12-31 + 7n to the Saturday after it.
datosGraficas semana(int n, double app, double tradicional)
{
    datosGraficas s;
    // Week 0 starts Sunday 2023-12-31; n = 2 gives 2024-01-14 to 2024-01-20, and n = -52 gives
    // 2023-01-01, since 364 days are exactly 52 weeks.
    s.fecha_inicio = utc(2023, 12, 31).addDays(7 * n);
    s.fecha_termino = utc(2023, 12, 31).addDays(7 * n + 6);
    s.valor_app = app;
    s.valor_tradicional = tradicional;
    return s;
}

// The weeks n, in the answer's order, each with valores[i] in both channels.
QList<datosGraficas> respuesta(const QList<int>& semanas, const QList<double>& valores = {})
{
    QList<datosGraficas> lista;
    for (qsizetype i = 0; i < semanas.size(); ++i) {
        // Weeks past the end of valores get 1, and tradicional is always twice app, so
        // respuesta({2, 0}, {100}) gives week 2 with 100 and 200, then week 0 with 1 and 2.
        const double v = i < valores.size() ? valores[i] : 1;
        lista.append(semana(semanas[i], v, v * 2));
    }
    return lista;
}

// The week numbers of a list.
QList<int> numeros(const QList<ChartsState::Semana>& lista)
{
    // The inverse of semana: the days from 2023-12-31 to a week's start, divided by 7, so a start
    // of 2024-01-14 gives 2 and weeks before week 0 give negative numbers.
    QList<int> n;
    for (const auto& s : lista)
        n << int(utc(2023, 12, 31).daysTo(*s->fecha_inicio) / 7);
    return n;
}

// Members are built in declaration order, so fuente exists before state is handed a reference to
// it.
struct Charts {
    ScriptedSource fuente;
    // Today is Wednesday 2024-03-13 at noon local time, which fixes the initial range and limits
    // checked in queryAndCreation.
    ChartsState state{fuente,
                      {QStringLiteral("01|02"), QStringLiteral("V1"), QStringLiteral("Ana"), QStringLiteral("Venta")},
                      QDateTime(QDate(2024, 3, 13), QTime(12, 0), Qt::LocalTime)};

    // The query answered with these weeks.
    void carga(QList<datosGraficas> semanas)
    {
        // consultaDatos makes the request and responde answers it at once, so after carga the
        // weeks are loaded as if the backend had replied.
        state.consultaDatos();
        fuente.graficasPedidas.responde(std::move(semanas));
    }
};

} // namespace

// Each slot builds its own Charts or ChartsState, and each data-driven slot reads the rows of its
// _data slot through QFETCH.
class ChartsStateTest : public QObject {
    Q_OBJECT
private slots:
    void queryAndCreation()
    {
        Charts c;
        // The initial range is the ten Sunday-to-Saturday weeks that end with the one holding
        // 2024-03-13: 2024-01-07 to 2024-03-16.
        QCOMPARE(c.state.rango(), qMakePair(utc(2024, 1, 7), utc(2024, 3, 16)));
        // The limits reach a little past the range on both sides: 2024-01-01 and 2024-03-17.
        QCOMPARE(c.state.fechaMinima(), utc(2024, 1, 1));
        QCOMPARE(c.state.fechaMaxima(), utc(2024, 3, 17));
        QCOMPARE(c.fuente.graficasPedidas.cuenta(), 0); // nothing asked until consultaDatos
        c.state.consultaDatos();
        // The query starts on 2023-12-31, one week before the range, and ends with it, both as
        // yyyyMMdd; of the four constructor strings the third is not passed on.
        QCOMPARE(c.fuente.graficasPedidas.argumentos,
                 QList<QStringList>({{"01|02", "V1", "Venta", "20231231", "20240316"}}));
    }

    // sorts: "column asc|desc" taps in order; table and chart as week numbers.
    void sortOrders_data()
    {
        QTest::addColumn<QList<int>>("answer");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QStringList>("sorts");
        QTest::addColumn<QList<int>>("table");
        QTest::addColumn<QList<int>>("chart");
        const QList<int> inOrder{0, 1, 2, 3};
        // ties gives weeks 0 and 2 the same value, 100, so each row shows which order tied weeks
        // end up in.
        const QList<double> ties{100, 300, 100, 200};
        QTest::newRow("unsorted: the answer's order")
            << QList<int>{2, 0, 3, 1} << ties << QStringList{} << QList<int>{2, 0, 3, 1} << QList<int>{2, 0, 3, 1};
        // With the flag true larger values come first: week 1 (300), week 3 (200), then the tied
        // 100s as 2 before 0, the reverse of their answer order.
        QTest::newRow("app asc: largest first, ties reversed")
            << inOrder << ties << QStringList{"2 asc"} << QList<int>{1, 3, 2, 0} << inOrder;
        // The second tap sorts the table as it then stands, 1, 3, 2, 0: ascending gives 100, 100,
        // 200, 300 with the ties left as 2, 0, so the sort is stable over the current table.
        QTest::newRow("app asc then desc: ties keep the table's order")
            << inOrder << ties << QStringList{"2 asc", "2 desc"} << QList<int>{2, 0, 3, 1} << inOrder;
        // Tradicional is twice app, 200, 600, 200, 400; with the flag false the smallest comes
        // first and tied weeks 0 and 2 keep the answer's order.
        QTest::newRow("tradicional desc first")
            << inOrder << ties << QStringList{"3 desc"} << QList<int>{0, 2, 3, 1} << inOrder;
        // The start column with the flag true puts the latest week first, and once sorted the
        // chart goes by start date whatever the answer's order.
        QTest::newRow("start asc: latest first; chart by start date")
            << QList<int>{2, 0, 3, 1} << ties << QStringList{"0 asc"} << QList<int>{3, 2, 1, 0} << inOrder;
        // Here weeks 2 and 3 share 100; week 0 (300) and week 1 (200) lead, then 3 before 2, the
        // reverse of their order in the answer.
        QTest::newRow("app sort on an answer out of date order")
            << QList<int>{2, 0, 3, 1} << ties << QStringList{"2 asc"} << QList<int>{0, 1, 3, 2} << inOrder;
        // The flag false on the start column gives the earliest first, so the table ends in date
        // order whatever sort came before.
        QTest::newRow("start desc after app")
            << QList<int>{2, 0, 3, 1} << ties << QStringList{"2 asc", "0 desc"} << inOrder << inOrder;
    }
    void sortOrders()
    {
        QFETCH(QList<int>, answer);
        QFETCH(QList<double>, values);
        QFETCH(QStringList, sorts);
        QFETCH(QList<int>, table);
        QFETCH(QList<int>, chart);
        Charts c;
        c.carga(respuesta(answer, values));
        // Spied after the load, so only the sort taps are counted, one signal each.
        QSignalSpy ordenCambio(&c.state, &ChartsState::ordenCambio);
        for (const QString& sort : sorts) {
            const QStringList parts = sort.split(u' ');
            // Each tap is a column number and a flag, true for "asc".
            c.state.ordena(parts[0].toInt(), parts[1] == QLatin1String("asc"));
        }
        QCOMPARE(ordenCambio.size(), sorts.size());
        QCOMPARE(numeros(c.state.listaTabla()), table);
        QCOMPARE(numeros(c.state.listaGrafica()), chart);
        QCOMPARE(numeros(c.state.semanas()), answer); // the answer itself is never reordered
        if (!sorts.isEmpty()) {
            // Only the last tap is remembered: its column and its flag.
            QCOMPARE(c.state.columnaOrden(), sorts.last().split(u' ')[0].toInt());
            QCOMPARE(c.state.ordenAscendente(), sorts.last().endsWith(QLatin1String("asc")));
        }
    }

    void axisLimits_data()
    {
        QTest::addColumn<QList<int>>("answer");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDate>("alignedStart");
        QTest::addColumn<QDate>("alignedEnd");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("maximo");
        const QList<int> five{0, 1, 2, 3, 4};
        // minimo and maximo are indices into the chart's weeks, -1 when an aligned end has no week
        // there; weeks 0 to 4 start 2023-12-31, 2024-01-07, -14, -21 and -28, so 2024-01-07 to
        // 2024-01-20 covers indices 1 and 2.
        QTest::newRow("whole weeks") << five << false << utc(2024, 1, 7) << utc(2024, 1, 20) << QDate(2024, 1, 7)
                                     << QDate(2024, 1, 20) << 1.0 << 2.0;
        // The start moves back to its Sunday and the end forward to its Saturday: Wednesday
        // 2024-01-10 becomes 2024-01-07 and Wednesday 2024-01-17 becomes 2024-01-20.
        QTest::newRow("midweek values align") << five << false << utc(2024, 1, 10) << utc(2024, 1, 17)
                                              << QDate(2024, 1, 7) << QDate(2024, 1, 20) << 1.0 << 2.0;
        // A local-time start is aligned by its own date, 2024-01-14, index 2; 2024-02-03 is the
        // Saturday of week 4.
        QTest::newRow("local sunday kept")
            << five << false << QDateTime(QDate(2024, 1, 14), QTime(9, 30), Qt::LocalTime) << utc(2024, 2, 3)
            << QDate(2024, 1, 14) << QDate(2024, 2, 3) << 2.0 << 4.0;
        // 2023-12-20 aligns to Sunday 2023-12-17, before week 0, so it has no index; the end
        // 2024-01-06 is week 0's Saturday.
        QTest::newRow("start before the first week: not found")
            << five << false << utc(2023, 12, 20) << utc(2024, 1, 6) << QDate(2023, 12, 17) << QDate(2024, 1, 6) << -1.0
            << 0.0;
        // Sunday 2024-02-04 has its week run to 2024-02-10, and that week 5 is not in the answer.
        QTest::newRow("end after the last week: not found") << five << false << utc(2024, 1, 1) << utc(2024, 2, 4)
                                                            << QDate(2023, 12, 31) << QDate(2024, 2, 10) << 0.0 << -1.0;
        // The range is week 1 alone, 2024-01-07 to 2024-01-13, and the answer lacks it, so both
        // ends are -1.
        QTest::newRow("a missing week in the answer")
            << QList<int>{0, 2, 3} << false << utc(2024, 1, 7) << utc(2024, 1, 13) << QDate(2024, 1, 7)
            << QDate(2024, 1, 13) << -1.0 << -1.0;
        // The limits index the chart's weeks, which follow start dates once the table was sorted.
        QTest::newRow("answer out of order") << QList<int>{3, 1, 0, 2} << false << utc(2024, 1, 7) << utc(2024, 1, 20)
                                             << QDate(2024, 1, 7) << QDate(2024, 1, 20) << 1.0 << 3.0;
        // Unsorted, the chart keeps the answer's order 3, 1, 0, 2, where week 1 sits at index 1
        // and week 2 at index 3; after a sort the chart runs 0 to 3 and they sit at 1 and 2.
        QTest::newRow("answer out of order, sorted")
            << QList<int>{3, 1, 0, 2} << true << utc(2024, 1, 7) << utc(2024, 1, 20) << QDate(2024, 1, 7)
            << QDate(2024, 1, 20) << 1.0 << 2.0;
    }
    void axisLimits()
    {
        QFETCH(QList<int>, answer);
        QFETCH(bool, sorted);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDate, alignedStart);
        QFETCH(QDate, alignedEnd);
        QFETCH(double, minimo);
        QFETCH(double, maximo);
        Charts c;
        c.carga(respuesta(answer));
        if (sorted)
            c.state.ordena(2, true);
        // Spied after the load and the sort, so the one signal counted is cambiaRango's own.
        QSignalSpy rangoCambio(&c.state, &ChartsState::rangoCambio);
        c.state.cambiaRango(start, end);
        QCOMPARE(rangoCambio.size(), 1);
        QCOMPARE(c.state.rango().first.date(), alignedStart);
        QCOMPARE(c.state.rango().second.date(), alignedEnd);
        // Both limits are dereferenced, so after a range change they hold a value even when no
        // week matched.
        QCOMPARE(*c.state.minimoEje(), minimo);
        QCOMPARE(*c.state.maximoEje(), maximo);
    }

    // The export's weeks: those that start within the range, in the table's
    // order, whether or not the chart found the range's ends.
    void weeksInRange_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QList<int>>("weeks");
        // The table runs 4, 3, 2, 1, 0, so weeks 1 and 2 come out as 2, 1.
        QTest::newRow("two weeks") << utc(2024, 1, 7) << utc(2024, 1, 20) << QList<int>{2, 1};
        // 23:30 local on 2024-01-14 still counts as the start of week 2, and the range holds no
        // other week.
        QTest::newRow("local sunday") << QDateTime(QDate(2024, 1, 14), QTime(23, 30), Qt::LocalTime) << utc(2024, 1, 20)
                                      << QList<int>{2};
        // Only week 0 starts in 2023-12-20 to 2024-01-06, though axisLimits finds no chart index
        // for that start.
        QTest::newRow("from before the first week") << utc(2023, 12, 20) << utc(2024, 1, 6) << QList<int>{0};
        // Weeks 3 and 4 start 2024-01-21 and 2024-01-28; the range's later weeks are not in the
        // answer.
        QTest::newRow("to after the last week") << utc(2024, 1, 21) << utc(2024, 3, 2) << QList<int>{4, 3};
        // Week 9 would start 2024-03-03, but the answer ends at week 4.
        QTest::newRow("no week") << utc(2024, 3, 3) << utc(2024, 3, 9) << QList<int>{};
    }
    void weeksInRange()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QList<int>, weeks);
        Charts c;
        c.carga(respuesta({0, 1, 2, 3, 4}, {10, 20, 30, 40, 50}));
        c.state.ordena(2, true); // the largest first: 4, 3, 2, 1, 0
        c.state.cambiaRango(start, end);
        QCOMPARE(numeros(c.state.listaTablaEnRango()), weeks);
    }

    void initialLimitsAndEscala_data()
    {
        QTest::addColumn<double>("app");
        QTest::addColumn<double>("tradicional");
        QTest::addColumn<double>("escala");
        QTest::addColumn<double>("escalado");
        // In this row escala equals the ratio of the two peaks, 1,000,000 / 250,000 = 4, and week
        // 3's stretched app value reaches the tradicional peak, 250,000 × 4.
        QTest::newRow("tradicional four times larger") << 250000.0 << 1000000.0 << 4.0 << 1000000.0;
        // When either channel is all zero escala is 0, and so is every stretched value.
        QTest::newRow("no app sales") << 0.0 << 7.0 << 0.0 << 0.0;
        QTest::newRow("no tradicional sales") << 5.0 << 0.0 << 0.0 << 0.0;
    }
    void initialLimitsAndEscala()
    {
        QFETCH(double, app);
        QFETCH(double, tradicional);
        QFETCH(double, escala);
        QFETCH(double, escalado);
        Charts c;
        // Spied before the load, so the answer's own signal is counted.
        QSignalSpy semanasCambiaron(&c.state, &ChartsState::semanasCambiaron);
        // Weeks 1 to 10: the initial range of 2024-03-13, 7 January to 16 March.
        QList<datosGraficas> semanas;
        // Week 3, chart index 2, holds the app peak and week 5 the tradicional peak; every other
        // week gets 40 % of app and half of tradicional.
        for (int n = 1; n <= 10; ++n)
            semanas.append(semana(n, n == 3 ? app : app * 0.4, n == 5 ? tradicional : tradicional / 2));
        c.carga(semanas);
        QCOMPARE(semanasCambiaron.size(), 1);
        QCOMPARE(*c.state.escala(), escala);
        // Index 0 is week 1: 0.4 × 250,000 × 4 = 400,000 in the first row.
        QCOMPARE(*c.state.semanaGrafica(0)->valor_app_Escalado, app * 0.4 * escala);
        QCOMPARE(*c.state.semanaGrafica(2)->valor_app_Escalado, escalado);
        // The ten weeks fill the initial range exactly, so the axis runs over indices 0 to 9.
        QCOMPARE(*c.state.minimoEje(), 0.0);
        QCOMPARE(*c.state.maximoEje(), 9.0);
    }

    void stretchRule()
    {
        // App is 100,000 and the stretched value is set by hand to 400,000, so each result shows
        // which of the two valorAplicacion picked.
        const datosGraficas s = [] {
            datosGraficas w = semana(0, 100000, 10);
            w.valor_app_Escalado = 400000;
            return w;
        }();
        // With the second argument true and factor 4, the stretched value is the one used.
        QCOMPARE(chart_weeks::valorAplicacion(s, true, 4), 400000.0);
        QCOMPARE(chart_weeks::valorAplicacion(s, false, 4), 100000.0);  // "Tradicional" hidden
        QCOMPARE(chart_weeks::valorAplicacion(s, true, 1.1), 100000.0); // 1.1 never stretches
    }

    void emptyAnswerChangesNothing()
    {
        Charts c;
        QSignalSpy semanasCambiaron(&c.state, &ChartsState::semanasCambiaron);
        // An empty first answer leaves no weeks and no escala.
        c.carga({});
        QCOMPARE(c.state.cuenta(), 0);
        QVERIFY(!c.state.escala());
        c.carga(respuesta({0, 1}));
        c.carga({}); // a late empty answer keeps the weeks
        QCOMPARE(c.state.cuenta(), 2);
        // Three answers, one signal: only one of them changed the weeks.
        QCOMPARE(semanasCambiaron.size(), 1);
    }

    void failureIsReported()
    {
        Charts c;
        QSignalSpy fallo(&c.state, &ChartsState::fallo);
        c.state.consultaDatos();
        // falla ends the pending request with this text.
        c.fuente.graficasPedidas.falla(QStringLiteral("Error de conexión"));
        QCOMPARE(fallo.size(), 1);
        // The signal's first argument is a BackendFailure carrying the text passed to falla
        // unchanged.
        QCOMPARE(fallo[0][0].value<BackendFailure>().text, QStringLiteral("Error de conexión"));
        QCOMPARE(c.state.cuenta(), 0);
    }

    // A reload while the first query is out: whatever the order, only the reload's answer
    // draws, and the first query's answer or failure goes to the console alone.
    void newestAnswerWins_data() { arrivalOrders(0, 1); }
    void newestAnswerWins()
    {
        QFETCH(QStringList, steps);
        Charts c;
        // Request 0 is the first query and request 1 the reload; the spies start after both are
        // out, so they count only what the answers do.
        c.state.consultaDatos();
        c.state.recarga();
        QSignalSpy fallo(&c.state, &ChartsState::fallo);
        QSignalSpy semanasCambiaron(&c.state, &ChartsState::semanasCambiaron);
        CapturedOutput console(stderr);
        // Each step delivers one request's answer or failure in the row's order; request 1 answers
        // three weeks and request 0 two, so cuenta() tells whose answer drew.
        for (const QString& step : steps)
            c.fuente.graficasPedidas.llega(step, [](int n) { return respuesta(n ? QList{0, 1, 2} : QList{0, 1}); });
        // The superseded request leaves exactly one "Descartada: " line on stderr and raises no
        // fallo.
        QCOMPARE(console.text().count("Descartada: "), 1);
        QCOMPARE(c.state.cuenta(), 3);
        QCOMPARE(semanasCambiaron.size(), 1);
        QCOMPARE(fallo.size(), 0);
    }

    // How a week is chosen: "row n" of the table, or "label v" of the axis.
    void chosenWeek_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<int>("chosen");                   // week number, -1 for none
        QTest::newRow("row") << QStringList{"row 0"} << 2; // the table sorted by app, largest first
        // Labels index the chart, which after the sort runs 0, 1, 2 by start, so label 1 is week
        // 1.
        QTest::newRow("category label") << QStringList{"label 1"} << 1;
        QTest::newRow("row then label: the last wins") << QStringList{"row 0", "label 1"} << 1;
        // A fractional label is truncated: 1.7 gives 1.
        QTest::newRow("value label truncated") << QStringList{"label 1.7"} << 1;
        QTest::newRow("negative label: nothing") << QStringList{"label -1"} << -1;
        // Three weeks give labels 0 to 2, so 3 chooses nothing.
        QTest::newRow("label past the weeks: nothing") << QStringList{"label 3"} << -1;
        // An out-of-range label leaves an earlier choice in place.
        QTest::newRow("label past the weeks keeps the choice") << QStringList{"label 0", "label 3"} << 0;
        QTest::newRow("row past the table: nothing") << QStringList{"row 3"} << -1;
        // Left and Right on the chart, among the weeks in view: 1 and 2 (the range
        // ends after the last week, so the view runs to it).
        QTest::newRow("step with none chosen: the last in view") << QStringList{"step -1"} << 2;
        QTest::newRow("step left") << QStringList{"label 2", "step -1"} << 1;
        // Week 1 is the first in view, so a step left from it stays on it.
        QTest::newRow("step left at the view's start: nothing") << QStringList{"label 1", "step -1"} << 1;
        QTest::newRow("step right at the end: nothing") << QStringList{"label 2", "step 1"} << 2;
        // Week 0 lies before the view; a step right from it lands on week 2.
        QTest::newRow("step from a week out of view") << QStringList{"label 0", "step 1"} << 2;
    }
    void chosenWeek()
    {
        QFETCH(QStringList, taps);
        QFETCH(int, chosen);
        Charts c;
        // App is 100, 200 and 300 for weeks 0 to 2, tradicional twice that.
        c.carga(respuesta({0, 1, 2}, {100, 200, 300}));
        c.state.ordena(2, true); // table 2, 1, 0; chart 0, 1, 2
        for (const QString& tap : taps) {
            const QStringList parts = tap.split(u' ');
            if (parts[0] == QLatin1String("row"))
                c.state.tocaFila(parts[1].toInt());
            else if (parts[0] == QLatin1String("step"))
                c.state.mueveSemana(parts[1].toInt());
            else
                c.state.tocaEtiqueta(parts[1].toDouble());
        }
        QList<int> flagged;
        // The choice is read back from the seleccionado flag on the answer's weeks; exactly one
        // week is flagged when one is chosen.
        for (const auto& s : c.state.semanas())
            if (s->seleccionado)
                flagged << numeros({s}).first();
        if (chosen < 0) {
            QVERIFY(flagged.isEmpty());
            QVERIFY(c.state.periodoSeleccionado().isEmpty());
            QVERIFY(c.state.listaPastel().isEmpty());
            return;
        }
        QCOMPARE(flagged, QList<int>{chosen});
        // Each period is its week's start date: 2023-12-31, 2024-01-07 and 2024-01-14.
        const QStringList periods{"31 dic 23", "7 ene 24", "14 ene 24"};
        QCOMPARE(c.state.periodoSeleccionado(), periods[chosen]);
        // The pie lists Tradicional then Aplicación; app for week n is 100 × (n + 1), so
        // tradicional is 200 × (n + 1).
        QCOMPARE(c.state.listaPastel().size(), 2);
        QCOMPARE(c.state.listaPastel()[0].canal.value(), QStringLiteral("Tradicional"));
        QCOMPARE(*c.state.listaPastel()[0].valor, 200.0 * (chosen + 1));
        QCOMPARE(c.state.listaPastel()[1].canal.value(), QStringLiteral("Aplicación"));
        QCOMPARE(*c.state.listaPastel()[1].valor, 100.0 * (chosen + 1));
    }

    void legendFlipsLines()
    {
        Charts c;
        QSignalSpy lineasCambiaron(&c.state, &ChartsState::lineasCambiaron);
        // Index 0 flips Tradicional and index 1 Aplicación, each on its own.
        c.state.tocaLeyenda(0);
        QVERIFY(!c.state.verTradicional());
        QVERIFY(c.state.verAplicacion());
        c.state.tocaLeyenda(1);
        c.state.tocaLeyenda(0);
        QVERIFY(c.state.verTradicional());
        QVERIFY(!c.state.verAplicacion());
        // Three taps, three signals, whatever each one flipped.
        QCOMPARE(lineasCambiaron.size(), 3);
    }

    // Last year's week is the one that starts 364 days earlier, found by date
    // whatever the answer's order or gaps; the first year has none.
    void lastYearByDate_data()
    {
        QTest::addColumn<QList<int>>("answer");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QList<int>>("weeks");   // weeks asked about
        QTest::addColumn<QList<int>>("earlier"); // their earlier weeks, -1 for none
        QList<int> twoYears;
        // Weeks 0 to 59: the first 52 have no week a year before, and weeks 52 to 59 find weeks 0
        // to 7.
        for (int n = 0; n < 60; ++n)
            twoYears << n;
        QList<int> withoutWeek3 = twoYears;
        // With week 3 gone, week 55, which looks for it, finds nothing.
        withoutWeek3.removeOne(3);
        QList<int> reversed(twoYears.crbegin(), twoYears.crend());
        QTest::newRow("first year: none") << twoYears << false << QList<int>{0, 1, 51} << QList<int>{-1, -1, -1};
        // Week 52 starts 2024-12-29, 364 days after week 0.
        QTest::newRow("52 weeks on") << twoYears << false << QList<int>{52, 53, 59} << QList<int>{0, 1, 7};
        // By position the weeks after the gap would find the week after their own.
        QTest::newRow("a week missing a year before")
            << withoutWeek3 << false << QList<int>{54, 55, 56} << QList<int>{2, -1, 4};
        QTest::newRow("answer out of order") << reversed << false << QList<int>{52, 59} << QList<int>{0, 7};
        QTest::newRow("table sorted") << twoYears << true << QList<int>{52, 59} << QList<int>{0, 7};
    }
    void lastYearByDate()
    {
        QFETCH(QList<int>, answer);
        QFETCH(bool, sorted);
        QFETCH(QList<int>, weeks);
        QFETCH(QList<int>, earlier);
        Charts c;
        c.carga(respuesta(answer));
        if (sorted)
            c.state.ordena(2, true);
        for (qsizetype i = 0; i < weeks.size(); ++i) {
            const auto found = std::find_if(c.state.semanas().cbegin(), c.state.semanas().cend(),
                                            [&](const auto& s) { return numeros({s}).first() == weeks[i]; });
            QVERIFY(found != c.state.semanas().cend());
            // **found is the datosGraficas behind the Semana handle; anioAnterior answers a
            // pointer, null when there is no such week.
            const datosGraficas* anterior = c.state.anioAnterior(**found);
            // The earlier week becomes its number the way numeros does it, or -1 for null.
            QCOMPARE(anterior ? int(utc(2023, 12, 31).daysTo(*anterior->fecha_inicio) / 7) : -1, earlier[i]);
        }
    }

    void lastYearToggles()
    {
        Charts c;
        QSignalSpy cambio(&c.state, &ChartsState::anioAnteriorCambio);
        QSignalSpy lineas(&c.state, &ChartsState::lineasCambiaron);
        QVERIFY(!c.state.verAnioAnterior()); // off at first
        // Turning it on leaves both lines' flags alone.
        c.state.tocaAnioAnterior();
        QVERIFY(c.state.verAnioAnterior());
        QVERIFY(c.state.verTradicional() && c.state.verAplicacion()); // the lines it shadows stay as they were
        c.state.tocaAnioAnterior();
        QVERIFY(!c.state.verAnioAnterior());
        QCOMPARE(cambio.size(), 2);
        // The switch raises only its own signal, never lineasCambiaron.
        QCOMPARE(lineas.size(), 0);
    }

    // Last year's texts: the tooltip's line, the table's two cells (both
    // channels together) and the figures read aloud.
    void lastYearTexts_data()
    {
        QTest::addColumn<double>("app");
        QTest::addColumn<double>("tradicional");
        QTest::addColumn<bool>("hasEarlier");
        QTest::addColumn<double>("appBefore");
        QTest::addColumn<double>("tradicionalBefore");
        QTest::addColumn<QString>("tooltip"); // of the "Tradicional" line
        QTest::addColumn<double>("total");    // both channels of the earlier week
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("spoken");
        // Tradicional 1,100 against 1,000 is +10.0 %, app 90 against 80 is +12.5 %, and together
        // 1,190 against 1,080 is +10.2 %; the tooltip drops decimals from whole numbers, while the
        // spoken text always shows two.
        QTest::newRow("both up") << 90.0 << 1100.0 << true << 80.0 << 1000.0 << "Año anterior 1,000 · ▲ 10.0 %"
                                 << 1080.0 << "▲ 10.2 %"
                                 << "Año anterior: Tradicional 1,000.00, ▲ 10.0 %; Aplicación 80.00, ▲ 12.5 %";
        // 1,234.5 against 1,500.25 is -17.7 %, app 0 against 10 is -100.0 %, and together 1,234.5
        // against 1,510.25 is -18.3 %.
        QTest::newRow("down, decimals") << 0.0 << 1234.5 << true << 10.0 << 1500.25
                                        << "Año anterior 1,500.25 · ▼ 17.7 %" << 1510.25 << "▼ 18.3 %"
                                        << "Año anterior: Tradicional 1,500.25, ▼ 17.7 %; Aplicación 10.00, ▼ 100.0 %";
        // With nothing a year before, the change reads "nuevo" instead of a percentage.
        QTest::newRow("nothing a year before")
            << 5.0 << 7.0 << true << 0.0 << 0.0 << "Año anterior 0 · nuevo" << 0.0 << "nuevo"
            << "Año anterior: Tradicional 0.00, nuevo; Aplicación 0.00, nuevo";
        QTest::newRow("the same") << 5.0 << 7.0 << true << 5.0 << 7.0 << "Año anterior 7 · =" << 12.0 << "="
                                  << "Año anterior: Tradicional 7.00, =; Aplicación 5.00, =";
        // Without an earlier week cifraAnterior returns nothing and both texts read "Sin año
        // anterior".
        QTest::newRow("no earlier week") << 5.0 << 7.0 << false << 0.0 << 0.0 << "Sin año anterior" << 0.0 << ""
                                         << "Sin año anterior";
    }
    void lastYearTexts()
    {
        QFETCH(double, app);
        QFETCH(double, tradicional);
        QFETCH(bool, hasEarlier);
        QFETCH(double, appBefore);
        QFETCH(double, tradicionalBefore);
        QFETCH(QString, tooltip);
        QFETCH(double, total);
        QFETCH(QString, change);
        QFETCH(QString, spoken);
        const datosGraficas ahora = semana(52, app, tradicional);
        const datosGraficas antes = semana(0, appBefore, tradicionalBefore);
        // These functions compare the two weeks passed in; nothing here searches for the earlier
        // one.
        const datosGraficas* anterior = hasEarlier ? &antes : nullptr;
        // The tooltip gets only the earlier tradicional value, empty when there is no earlier
        // week.
        const std::optional<double> before = hasEarlier ? std::optional(tradicionalBefore) : std::nullopt;
        QCOMPARE(chart_weeks::tooltipAnioAnterior(tradicional, before), tooltip);
        // Ambos sums both channels; the last argument is the running-week flag, which
        // weekInProgress sets.
        const auto cells = chart_weeks::cifraAnterior(ahora, anterior, chart_weeks::CanalAnterior::Ambos, false);
        QCOMPARE(cells.has_value(), hasEarlier);
        if (cells) {
            QCOMPARE(cells->valor, total);
            QCOMPARE(cells->textoCambio(), change);
        }
        QCOMPARE(chart_weeks::cifrasAnioAnterior(ahora, anterior), spoken);
    }

    // With "Año anterior" on, the first year's weeks find theirs in a second
    // query of the 52 weeks before the first week, asked once; the weeks shown
    // and the range stay as they were.
    void yearBeforeTheFirstWeek_data()
    {
        QTest::addColumn<QStringList>("steps"); // "on", "off", "reload", "answer", "fail"
        QTest::addColumn<int>("queries");       // of the year before
        QTest::addColumn<bool>("found");        // week 0 finds its week of a year before
        QTest::addColumn<int>("failures");
        QTest::newRow("off: nothing asked") << QStringList{} << 0 << false << 0;
        QTest::newRow("on: asked, answered") << QStringList{"on", "answer"} << 1 << true << 0;
        QTest::newRow("on, off, on: asked once") << QStringList{"on", "answer", "off", "on"} << 1 << true << 0;
        // Switching off and on while the query is still out asks nothing new.
        QTest::newRow("on twice before the answer") << QStringList{"on", "off", "on", "answer"} << 1 << true << 0;
        // A failure raises fallo once; switching back on does not ask again, only the reload does,
        // and its answer then supplies the weeks.
        QTest::newRow("a failure: said once, asked again by a reload")
            << QStringList{"on", "fail", "off", "on", "reload", "answer"} << 2 << true << 1;
        // A reload with the switch on asks for the year before again.
        QTest::newRow("a reload asks again") << QStringList{"on", "answer", "reload", "answer"} << 2 << true << 0;
    }
    void yearBeforeTheFirstWeek()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, queries);
        QFETCH(bool, found);
        QFETCH(int, failures);
        Charts c;
        // Weeks 0, 1 and 51 all fall in the first year, so none finds its week a year before in
        // this answer.
        c.carga(respuesta({0, 1, 51}));
        // Kept to show that the year-before query leaves the range alone.
        const auto rango = c.state.rango();
        QSignalSpy fallo(&c.state, &ChartsState::fallo);
        CapturedOutput console(stderr);
        // The year before: weeks -52 to -1, the week before week 0 missing.
        QList<datosGraficas> anteriores;
        // Weeks -52 to -2 with app 10 + n and tradicional 100 + n; week -52, starting 2023-01-01,
        // has app -42.
        for (int n = -52; n < -1; ++n)
            anteriores.append(semana(n, 10 + n, 100 + n));
        for (const QString& step : steps) {
            if (step == QLatin1String("on") || step == QLatin1String("off"))
                c.state.tocaAnioAnterior();
            else if (step == QLatin1String("reload"))
                c.state.recarga();
            else if (step == QLatin1String("fail"))
                c.fuente.graficasPedidas.falla(QStringLiteral("Error de conexión"));
            else
                // The main query's answer first, when a reload asked for it too.
                while (c.fuente.graficasPedidas.cuenta() > 0) {
                    // cuenta() is the number of requests still unanswered; answered oldest first,
                    // as this loop does, pedidos.size() - cuenta() indexes the next one.
                    const qsizetype n = c.fuente.graficasPedidas.pedidos.size() - c.fuente.graficasPedidas.cuenta();
                    // The year-before query is told apart from the main one by its start date.
                    const bool anterior = c.fuente.graficasPedidas.argumentos[n][3] == QLatin1String("20230101");
                    c.fuente.graficasPedidas.responde(anterior ? anteriores : respuesta({0, 1, 51}));
                }
        }
        QList<QStringList> delAnio;
        // mid(1) skips carga's own query; a reload's main query starts on 2023-12-31 and fails the
        // filter.
        for (const QStringList& args : c.fuente.graficasPedidas.argumentos.mid(1))
            if (args[3] == QLatin1String("20230101"))
                delAnio << args;
        QCOMPARE(delAnio.size(), queries);
        for (const QStringList& args : delAnio)
            QCOMPARE(args, QStringList({"01|02", "V1", "Venta", "20230101", "20231230"}));
        const datosGraficas* anterior = c.state.anioAnterior(*c.state.semanaGrafica(0));
        QCOMPARE(anterior != nullptr, found);
        if (anterior) {
            QCOMPARE(anterior->fecha_inicio->date(), QDate(2023, 1, 1));
            QCOMPARE(*anterior->valor_app, -42.0);
            QCOMPARE(*anterior->valor_app_Escalado, -42.0 * *c.state.escala()); // stretched with its line
        }
        // Week 1 finds week -51 once the year before is in.
        QCOMPARE(c.state.anioAnterior(*c.state.semanaGrafica(1)) != nullptr, found);
        QVERIFY(!c.state.anioAnterior(*c.state.semanaGrafica(2))); // week 51: its week -1 is missing
        // The year-before weeks are never added to the weeks shown.
        QCOMPARE(c.state.cuenta(), 3);
        QCOMPARE(c.state.rango(), rango);
        QCOMPARE(fallo.size(), failures);
    }

    // The week that holds today compares nothing: its figures stop today. Which
    // week that is and its last day follow the local calendar.
    void weekInProgress_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("week"); // the week still running, from 2026-12-06 on
        QTest::addColumn<QString>("text");
        // Sunday 2026-12-20 03:00 UTC: Saturday evening west of UTC.
        QTest::newRow("America/Mexico_City")
            << QByteArray("America/Mexico_City") << 1 << "Semana en curso, hasta el sáb 19";
        QTest::newRow("America/Tijuana") << QByteArray("America/Tijuana") << 1 << "Semana en curso, hasta el sáb 19";
        // In UTC it is already Sunday the 20th, so the week that starts that day is the running
        // one.
        QTest::newRow("UTC") << QByteArray("UTC") << 2 << "Semana en curso, hasta el dom 20";
    }
    void weekInProgress()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, week);
        QFETCH(QString, text);
        ScopedTimeZone scoped(zone);
        const QDateTime hoy
            = QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2026, 12, 20), QTime(3, 0), Qt::UTC).toSecsSinceEpoch());
        ScriptedSource fuente;
        ChartsState state(
            fuente, {QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Todos"), QStringLiteral("Venta")}, hoy);
        // first is the number of the week starting 2026-12-06, so the three weeks start
        // 2026-12-06, 2026-12-13 and 2026-12-20.
        const int first = int(QDate(2023, 12, 31).daysTo(QDate(2026, 12, 6)) / 7);
        state.consultaDatos();
        fuente.graficasPedidas.responde(respuesta({first, first + 1, first + 2}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(state.enCurso(*state.semanaGrafica(i)), i == week);
        // The notice names today's local date as the running week's last day.
        QCOMPARE(chart_weeks::avisoEnCurso(state.hoy().date()), text);
        // Its change reads "en curso", in both channels and together.
        state.tocaAnioAnterior();
        const datosGraficas& running = *state.semanaGrafica(week);
        // The week 52 before the running one, with 1 in each channel.
        const datosGraficas earlier = semana(first + week - 52, 1, 1);
        using chart_weeks::CanalAnterior;
        for (const CanalAnterior canal : {CanalAnterior::Ambos, CanalAnterior::Aplicacion, CanalAnterior::Tradicional})
            QCOMPARE(chart_weeks::cifraAnterior(running, &earlier, canal, state.enCurso(running))->textoCambio(),
                     QStringLiteral("en curso"));
        // The third argument is the running-week flag, which replaces the change with "en curso".
        QCOMPARE(chart_weeks::tooltipAnioAnterior(2, 1, true), QStringLiteral("Año anterior 1 · en curso"));
    }

    void reloadKeepsTheView_data()
    {
        QTest::addColumn<QList<int>>("again"); // the weeks of the second answer
        QTest::addColumn<QList<int>>("table");
        QTest::addColumn<QString>("period");
        // App is 100, 200, 400, 300 for weeks 0 to 3; smallest first gives 0, 1, 3, 2.
        QTest::newRow("same weeks") << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 3, 2} << "14 ene 24";
        // The new week 4 has 500, the largest, and goes last.
        QTest::newRow("a new week") << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 3, 2, 4} << "14 ene 24";
        // Week 2 was the chosen one; without it nothing is chosen.
        QTest::newRow("the chosen week gone") << QList<int>{0, 1, 3} << QList<int>{0, 1, 3} << "";
    }
    void reloadKeepsTheView()
    {
        QFETCH(QList<int>, again);
        QFETCH(QList<int>, table);
        QFETCH(QString, period);
        Charts c;
        c.carga(respuesta({0, 1, 2, 3}, {100, 200, 400, 300}));
        // Before the reload: Tradicional hidden, Año anterior on, smallest app first, week 2
        // chosen and the range narrowed to week 1.
        c.state.tocaLeyenda(0);
        c.state.tocaAnioAnterior();
        c.state.ordena(2, true);
        c.state.ordena(2, false); // the smallest "Aplicación" first
        // After the sort the chart is in start-date order, so index 2 is week 2.
        c.state.muestraGraficaPastel(c.state.semanaGrafica(2));
        c.state.cambiaRango(utc(2024, 1, 7), utc(2024, 1, 13));
        const auto rango = c.state.rango();

        c.state.recarga();
        QList<double> values;
        for (int n : again)
            values << QList<double>{100, 200, 400, 300, 500}[n];
        // The reload's own query; last year's are asked beside it.
        const auto& pedidas = c.fuente.graficasPedidas.argumentos;
        // lastIndexOf finds the reload's main query, whose arguments repeat the first query's; the
        // year-before queries carry other dates.
        c.fuente.graficasPedidas.responde(pedidas.lastIndexOf(pedidas.first()), respuesta(again, values));
        QVERIFY(!c.state.verTradicional());
        QVERIFY(c.state.verAnioAnterior());
        QCOMPARE(c.state.columnaOrden(), 2);
        QVERIFY(!c.state.ordenAscendente());
        QCOMPARE(numeros(c.state.listaTabla()), table);
        QCOMPARE(c.state.rango(), rango);
        // Week 1 is still chart index 1 in every row, so both limits stay at 1.
        QCOMPARE(*c.state.minimoEje(), 1.0);
        QCOMPARE(*c.state.maximoEje(), 1.0);
        QCOMPARE(c.state.periodoSeleccionado(), period);
        // The pie follows the choice: two slices when week 2 survived, none otherwise.
        QCOMPARE(c.state.listaPastel().size(), period.isEmpty() ? 0 : 2);
    }

    void reloadWithoutWeeksGoesBackToLoading()
    {
        Charts c;
        c.carga(respuesta({0, 1}));
        c.state.ordena(0, true);
        c.state.recarga();
        // Unlike carga's late empty answer in emptyAnswerChangesNothing, an empty answer to a
        // reload clears the weeks.
        c.fuente.graficasPedidas.responde({});
        QCOMPARE(c.state.cuenta(), 0);
        c.state.recarga(); // a later answer starts unsorted
        // The start sort is gone, so table and chart keep the answer's order 1, 0.
        c.fuente.graficasPedidas.responde(respuesta({1, 0}));
        QCOMPARE(numeros(c.state.listaTabla()), QList<int>({1, 0}));
        QCOMPARE(numeros(c.state.listaGrafica()), QList<int>({1, 0}));
    }
};

// Runs every private slot without a GUI application.
QTEST_GUILESS_MAIN(ChartsStateTest)
#include "tst_charts_state.moc"
