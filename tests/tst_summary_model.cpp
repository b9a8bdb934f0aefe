// The summary's table model: the rows of an answer, alone and beside an
// earlier period's, their texts, tooltips and stripes, a long comparison
// matched on a worker thread, the same texts in the export and on paper, and
// the model's contract checked by Qt's tester. No widget, no backend.
#include "screens/home/logic/summary_export.h"
#include "screens/home/logic/summary_model.h"
#include "screens/home/logic/summary_report.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

using comparison::Trend;

// Registering both types lets the data tables below carry a datos and a Trend as columns, and lets
// the comparison test fetch them back out.
Q_DECLARE_METATYPE(comparison::Trend)
Q_DECLARE_METATYPE(datos)

namespace {

// Builds count records for the tests below. The second figure is 10·scale·(i+1) and the fourth is
// 20·scale, so an answer of scale 1 beside one of scale 0.5 differs by exactly 100 % in both.
// Concepts carry spaces on both sides, so any match must trim them.
QList<datos> answer(int count, double scale)
{
    QList<datos> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(datos{QStringLiteral(" Concepto %1 ").arg(i), 10.0 * scale * (i + 1), 40, 20.0 * scale, 60,
                          10.0 * scale * (i + 1) + 20.0 * scale});
    return list;
}

} // namespace

// Each slot builds its own SummaryModel and drives it only through muestra, its roles and
// emparejando, so no state carries from one test to the next.
class TstSummaryModel : public QObject {
    Q_OBJECT

private slots:
    // A row's "Cambio" compares its total with the same concept's earlier total; the
    // tooltips give each earlier figure and its move, the shares' in points.
    void comparedRows_data()
    {
        // Each row gives one current record, the earlier answer to match it against, the expected
        // "Cambio" text and trend, and the six expected tooltips.
        QTest::addColumn<datos>("now");
        QTest::addColumn<QList<datos>>("before");
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<Trend>("trend");
        QTest::addColumn<QStringList>("tooltips"); // App, % App, Tradicional, % Tradicional, Total, Cambio
        // The arguments follow the datos field order: concept, app, trad, total, then the two
        // shares. std::nullopt stands for a figure the answer lacks.
        const auto record = [](const char* concepto, std::optional<double> app, std::optional<double> trad,
                               std::optional<double> total, std::optional<double> pApp, std::optional<double> pTrad) {
            return datos{QString::fromUtf8(concepto), app, trad, total, pApp, pTrad};
        };
        // " Pedidos " trims to the same concept as "Pedidos  ", so "Otro" is skipped. The total
        // goes from 100 to 112, giving ▲ 12.0 %, and app goes from 50 to 60, giving 20 %. The app
        // share moves 53.57 − 50 = 3.57, which shows as +3.6 pp.
        QTest::newRow("up, found by its trimmed concept")
            << record(" Pedidos ", 60, 52, 112, 53.57, 46.43)
            << QList<datos>{record("Otro", 1, 1, 2, 50, 50), record("Pedidos  ", 50, 50, 100, 50, 50)} << "▲ 12.0 %"
            << Trend::up
            << QStringList{"Periodo anterior: 50\nCambio: sube 20.0 %",
                           "Periodo anterior: 50\nCambio: +3.6 pp",
                           "Periodo anterior: 50\nCambio: sube 4.0 %",
                           "Periodo anterior: 50\nCambio: -3.6 pp",
                           "Periodo anterior: 100\nCambio: sube 12.0 %",
                           "Total del periodo anterior: 100\nApp: sube 20.0 %\nTradicional: sube 4.0 %"};
        // Figures may be negative: a smaller loss is a rise.
        QTest::newRow("negative figures")
            << record("Pedidos", -20, -30, -50, 40, 60) << QList<datos>{record("Pedidos", -50, -50, -100, 50, 50)}
            << "▲ 50.0 %" << Trend::up
            << QStringList{"Periodo anterior: -50\nCambio: sube 60.0 %",
                           "Periodo anterior: 50\nCambio: -10.0 pp",
                           "Periodo anterior: -50\nCambio: sube 40.0 %",
                           "Periodo anterior: 50\nCambio: +10.0 pp",
                           "Periodo anterior: -100\nCambio: sube 50.0 %",
                           "Total del periodo anterior: -100\nApp: sube 60.0 %\nTradicional: sube 40.0 %"};
        // With no earlier record every earlier figure reads as 0. A figure rising from 0 is
        // "nuevo", while 0 against 0 is "sin cambio". Shares still show their move in points.
        QTest::newRow("a concept the earlier answer lacks")
            << record("Pedidos", 5, 0, 5, 100, 0) << QList<datos>{} << "nuevo" << Trend::nuevo
            << QStringList{"Periodo anterior: 0\nCambio: nuevo",
                           "Periodo anterior: 0\nCambio: +100.0 pp",
                           "Periodo anterior: 0\nCambio: sin cambio",
                           "Periodo anterior: 0\nCambio: 0.0 pp",
                           "Periodo anterior: 0\nCambio: nuevo",
                           "Total del periodo anterior: 0\nApp: nuevo\nTradicional: sin cambio"};
        // Since app is missing now, its move is "—". The earlier total is missing, so "Cambio" is
        // empty with Trend::same. Trad, at 10 both times, still reads "sin cambio".
        QTest::newRow("a figure missing either time")
            << record("Pedidos", std::nullopt, 10, 10, std::nullopt, 100)
            << QList<datos>{record("Pedidos", 4, 10, std::nullopt, 30, 70)} << "" << Trend::same
            << QStringList{"Periodo anterior: 4\nCambio: —",
                           "Periodo anterior: 30\nCambio: —",
                           "Periodo anterior: 10\nCambio: sin cambio",
                           "Periodo anterior: 70\nCambio: +30.0 pp",
                           "Periodo anterior: —\nCambio: —",
                           "Total del periodo anterior: —\nApp: —\nTradicional: sin cambio"};
    }
    void comparedRows()
    {
        QFETCH(datos, now);
        QFETCH(QList<datos>, before);
        QFETCH(QString, cambio);
        QFETCH(Trend, trend);
        QFETCH(QStringList, tooltips);
        SummaryModel model(Qt::white, Qt::gray);
        // Passing a Comparado adds a seventh "Cambio" column at index 6, which the next checks
        // count on.
        model.muestra({now}, Comparado{before, QStringLiteral("Periodo anterior")});
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Cambio"));
        QCOMPARE(model.index(0, SummaryModel::cambio).data().toString(), cambio);
        // TendenciaRol returns the trend as an int, so it is compared through the enum's
        // underlying value.
        QCOMPARE(model.index(0, SummaryModel::cambio).data(SummaryModel::TendenciaRol).toInt(), int(trend));
        // The concept column gets no tooltip even when a comparison is shown.
        QCOMPARE(model.index(0, SummaryModel::concepto).data(Qt::ToolTipRole).toString(), QString());
        QStringList shown;
        // This loop relies on app through cambio being contiguous column numbers in tooltip order.
        // Each accessible description must repeat the tooltip.
        for (int column = SummaryModel::app; column <= SummaryModel::cambio; ++column) {
            shown << model.index(0, column).data(Qt::ToolTipRole).toString();
            QCOMPARE(model.index(0, column).data(Qt::AccessibleDescriptionRole).toString(), shown.last());
        }
        QCOMPARE(shown, tooltips);
    }

    void rowsWithoutComparisonAreUnchanged()
    {
        // Seven equal rows, so the same row compared with itself must read as unchanged.
        QList<datos> lista(7, datos{QStringLiteral("C"), 1, 1, 2, 50, 50});
        SummaryModel model(Qt::white, Qt::gray);
        model.muestra(lista);
        // Without a comparison there are only six columns, and no cell has a tooltip.
        QCOMPARE(model.columnCount(), 6);
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 6; ++column)
                QCOMPARE(model.index(row, column).data(Qt::ToolTipRole).toString(), QString());
        // The label given in Comparado heads each tooltip. Row 5 is matched to an earlier total of
        // 2, giving "sin cambio".
        model.muestra(lista, Comparado{lista, QStringLiteral("Año anterior")});
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.index(5, SummaryModel::total).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Año anterior: 2\nCambio: sin cambio"));
    }

    // Qt's tester watches every reset and change, through answers alone, compared,
    // empty, and a long comparison filled in later.
    void keepsTheModelContract()
    {
        SummaryModel model(Qt::white, Qt::gray);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<datos> now = answer(7, 1);
        model.muestra(now);
        // Seven current rows against three earlier ones leaves four rows without a match.
        model.muestra(now, Comparado{answer(3, 0.5), QStringLiteral("Periodo anterior")});
        model.muestra({});
        // An answer of kEmparejaAlInstante rows is long enough that matching is deferred. This is
        // why emparejando() is true straight after muestra.
        const QList<datos> many = answer(SummaryModel::kEmparejaAlInstante, 1);
        model.muestra(many, Comparado{many, QStringLiteral("Periodo anterior")});
        QVERIFY(model.emparejando());
        // QTRY_VERIFY keeps the event loop running until the worker's result has been applied, or
        // until its timeout.
        QTRY_VERIFY(!model.emparejando());
        QCOMPARE(model.rowCount(), int(many.size()));
    }

    // A long answer shows at once; its "Cambio" and tooltips follow when the
    // match, made on a worker thread, is ready.
    void matchesALongComparisonLater()
    {
        const int count = 20000;
        const QList<datos> now = answer(count, 1);
        QList<datos> before = answer(count, 0.5);
        // Reversed, a match made by position would pair the wrong concepts, so only matching by
        // concept passes.
        std::reverse(before.begin(), before.end()); // nothing at the same place
        SummaryModel model(Qt::white, Qt::gray);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.muestra(now, Comparado{before, QStringLiteral("Periodo anterior")});
        QCOMPARE(model.rowCount(), count);
        QCOMPARE(model.columnCount(), 7);
        // Figures show at once, but "Cambio" and tooltips stay empty until the match arrives.
        QCOMPARE(model.index(0, SummaryModel::app).data().toString(), QStringLiteral("10"));
        QCOMPARE(model.index(0, SummaryModel::cambio).data().toString(), QString());
        QCOMPARE(model.index(0, SummaryModel::app).data(Qt::ToolTipRole).toString(), QString());
        QVERIFY(model.emparejando());

        // The finished match is announced by a single dataChanged, covering from the first row's
        // app cell to the last row's cambio cell.
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!model.emparejando());
        QCOMPARE(changed[0][0].toModelIndex(), model.index(0, SummaryModel::app));
        QCOMPARE(changed[0][1].toModelIndex(), model.index(count - 1, SummaryModel::cambio));
        QCOMPARE(model.index(0, SummaryModel::cambio).data().toString(), QStringLiteral("▲ 100.0 %"));
        // The last row's concept is "Concepto 19999": app is 200,000 now and 100,000 earlier, so
        // it rises 100 %. The figure is shown with thousands separators.
        QCOMPARE(model.index(count - 1, SummaryModel::app).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Periodo anterior: 100,000\nCambio: sube 100.0 %"));
    }

    // A match still running when the next answer arrives is dropped.
    void dropsTheMatchOfAnEarlierAnswer()
    {
        const QList<datos> many = answer(20000, 1);
        SummaryModel model(Qt::white, Qt::gray);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.muestra(many, Comparado{many, QStringLiteral("Periodo anterior")});
        // The second answer has no comparison, so the model drops back to six columns while the
        // first match may still be running.
        model.muestra(answer(2, 1));
        // Waits up to 10 s for the global pool to go idle, so the earlier match has finished
        // before anything is checked.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // The short wait lets the finished match's queued result reach the model, so the test can
        // show it changes nothing.
        QTest::qWait(50); // the finished match's signal is delivered, and ignored
        QCOMPARE(changed.size(), 0);
        QVERIFY(!model.emparejando());
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.rowCount(), 2);
    }

    // The first record of a concept is the one compared with, as in the earlier answer's order.
    void matchesTheFirstOfAConcept()
    {
        // Both concepts trim to "A", so the earlier answer holds two candidates for the same
        // concept.
        const QList<datos> before{datos{QStringLiteral("A "), 1, 1, 2, 50, 50},
                                  datos{QStringLiteral(" A"), 4, 4, 8, 50, 50}};
        // emparejaConceptos gives, for each current record, the index of its earlier record, or −1
        // when none has its concept. Here "A" takes index 0, the first, and "B" gets −1.
        QCOMPARE(
            emparejaConceptos(
                {datos{QStringLiteral("A"), 1, 1, 1, 50, 50}, datos{QStringLiteral("B"), {}, {}, {}, {}, {}}}, before),
            QList<qint32>({0, -1}));
        // A default datos has no concept, and it is matched to the all-blank "  " at index 0.
        QCOMPARE(emparejaConceptos({datos{}}, {datos{QStringLiteral("  "), {}, {}, {}, {}, {}}}),
                 QList<qint32>({0})); // a missing concept reads as a blank one
    }

    // Figures at the limits of their row's pattern read the same on screen, in
    // the export (and so in every file and the clipboard) and on paper.
    void limitsReadTheSameEverywhere_data()
    {
        QTest::addColumn<int>("registro"); // its position picks the pattern
        QTest::addColumn<int>("columna");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("antes"); // the earlier period's same figure
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("cambio");
        // Rows 0–2 use the whole-number pattern, 3–4 pesos and 5 on decimals, as the row names
        // say. The share column is checked at positions 0 and 5.
        const int app = SummaryModel::app, pApp = SummaryModel::porcentajeApp;
        QTest::newRow("whole, 3 decimals") << 0 << app << 1234.567 << 1234.567 << "1,235"
                                           << "=";
        // −2.5 shows as "-3", rounded away from zero. Against −5 the move is 2.5/5, a rise of 50
        // %.
        QTest::newRow("whole, negative half") << 1 << app << -2.5 << -5.0 << "-3"
                                              << "▲ 50.0 %";
        QTest::newRow("whole, zero") << 2 << app << 0.0 << 10.0 << "0"
                                     << "▼ 100.0 %";
        QTest::newRow("pesos, 5 decimals") << 3 << app << 1500.12345 << 1500.12345 << "$ 1,500"
                                           << "=";
        QTest::newRow("pesos, new") << 4 << app << 981.5 << 0.0 << "$ 982"
                                    << "nuevo";
        QTest::newRow("decimals, 3 decimals") << 5 << app << 1234567.125 << 1234567.125 << "1,234,567.13"
                                              << "=";
        // (0.12345 − 0.125)/0.125 = −0.0124, which shows as ▼ 1.2 %. The figure itself shows two
        // decimals, 0.12.
        QTest::newRow("decimals, 5 decimals") << 6 << app << 0.12345 << 0.125 << "0.12"
                                              << "▼ 1.2 %";
        QTest::newRow("decimals, negative") << 7 << app << -15.505 << -15.505 << "-15.51"
                                            << "=";
        QTest::newRow("decimals, zero") << 8 << app << 0.0 << 0.0 << "0"
                                        << "=";
        QTest::newRow("share, 5 decimals") << 0 << pApp << 45.67891 << 45.67891 << "45.68"
                                           << "=";
        QTest::newRow("share, zero") << 5 << pApp << 0.0 << 0.0 << "0"
                                     << "=";
    }
    void limitsReadTheSameEverywhere()
    {
        QFETCH(int, registro);
        QFETCH(int, columna);
        QFETCH(double, valor);
        QFETCH(double, antes);
        QFETCH(QString, texto);
        QFETCH(QString, cambio);
        // Every figure of the record is the value, so that "Cambio" (of the total) moves as it does.
        const auto registroCon = [&](double v) { return datos{QStringLiteral("Concepto"), v, v, v, v, v}; };
        // The records before the tested one are "Otro", which the single earlier record never
        // matches, so only the tested row gets a move.
        QList<datos> ahora(registro + 1, datos{QStringLiteral("Otro"), 1, 1, 1, 1, 1});
        ahora[registro] = registroCon(valor);
        SummaryModel model(Qt::white, Qt::gray);
        model.muestra(ahora, Comparado{{registroCon(antes)}, QStringLiteral("Periodo anterior")});
        // One current record against one earlier one is short enough to be matched at once, so the
        // texts are ready without waiting.
        QVERIFY(!model.emparejando());

        const ExportTable exportada = tablaResumen(model, {});
        const report::Report informe = informeResumen(model, {}, QDateTime(), Qt::yellow);
        // The summary's table is taken to be the report's last block. The check fails if that
        // block is not a table.
        const auto* impresa = std::get_if<report::Table>(&informe.blocks.last());
        QVERIFY(impresa);
        // The printed table has one extra band row before the sixth record, so record 5 is printed
        // row 6 and record 8 is row 9.
        const int filaImpresa = registro + (registro >= 5 ? 1 : 0); // the band before the sixth record
        // The export's "Cambio" column is found by its header, while the value columns use the
        // model's own column numbers.
        const int columnaCambio = int(exportada.headers.indexOf(QStringLiteral("Cambio")));

        QCOMPARE(model.index(registro, columna).data().toString(), texto);
        QCOMPARE(exportada.rows[registro][columna].shown, texto);
        QCOMPARE(impresa->rows[filaImpresa].cells[columna].text, texto);
        QCOMPARE(model.index(registro, SummaryModel::cambio).data().toString(), cambio);
        QCOMPARE(exportada.rows[registro][columnaCambio].shown, cambio);
        QCOMPARE(impresa->rows[filaImpresa].cells[SummaryModel::cambio].text, cambio);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough since no widget is
// created.
QTEST_GUILESS_MAIN(TstSummaryModel)
#include "tst_summary_model.moc"
