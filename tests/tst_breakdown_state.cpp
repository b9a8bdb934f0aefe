// The breakdown of one concept on the scripted source: the queue of requests
// and its bound, each row's earlier-period pair, failures and "Reintentar",
// the sort and the rows falling into place, the concept switch without a
// request, and leaving mid-way. No widget, no backend.
#include "screens/breakdown/logic/breakdown_export.h"
#include "screens/breakdown/logic/breakdown_model.h"
#include "support/captured_output.h"
#include "support/scripted_source.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(BreakdownModel::Columna)

namespace {

using Columna = BreakdownModel::Columna;

// The summary's concepts in its order: two that add up, an average, and Venta's money pattern.
const QStringList kConceptos = {"Pedidos", "Clientes atendidos", "Piezas", "Venta", "Ticket promedio"};

BreakdownRequest solicitud(int sucursales, int vendedores, bool comparando)
{
    BreakdownRequest s;
    s.concepto = QStringLiteral(" Venta ");
    s.conceptos = kConceptos;
    for (int i = 0; i < sucursales; ++i)
        s.sucursales.append({QStringLiteral("0%1").arg(i + 1), QStringLiteral("Sucursal %1").arg(i + 1)});
    for (int i = 0; i < vendedores; ++i)
        s.vendedores.append({QStringLiteral("V%1").arg(i + 1), QStringLiteral("Vendedor %1").arg(i + 1)});
    s.filtroSucursales = QStringLiteral("01|02");
    s.filtroVendedores = QStringLiteral("%");
    s.filtroClientes = QStringLiteral("7|9");
    s.desde = QDate(2026, 12, 1);
    s.hasta = QDate(2026, 12, 17);
    if (comparando) {
        s.desdeAnterior = QDate(2026, 11, 1);
        s.hastaAnterior = QDate(2026, 11, 17);
        s.nombreAnterior = QStringLiteral("Periodo anterior");
    }
    return s;
}

// One answer: every concept, Venta's total as given, its channels 40 / 60.
QList<datos> respuesta(double venta)
{
    QList<datos> r;
    for (const QString& c : kConceptos) {
        const double total = c == QLatin1String("Venta") ? venta : c == QLatin1String("Ticket promedio") ? 250 : 10;
        r.append(datos{QStringLiteral(" %1 ").arg(c), total * 0.4, total * 0.6, total, 40, 60});
    }
    return r;
}

QStringList nombres(const BreakdownModel& modelo)
{
    QStringList list;
    for (int row = 0; row < modelo.rowCount(); ++row)
        list << modelo.texto(row, 0);
    return list;
}

struct Escena {
    ScriptedSource fuente;
    BreakdownState state;
    BreakdownModel modelo;
    QAbstractItemModelTester tester;

    Escena(const BreakdownRequest& s, QString guardado = {})
        : state((fuente.desgloseGuardado = std::move(guardado), fuente), s),
          modelo(state, {Qt::blue, Qt::green, Qt::gray, Qt::black}),
          tester(&modelo, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
};

} // namespace

class TstBreakdownState : public QObject {
    Q_OBJECT

private slots:
    // One request per row, its pair beside it while comparing, never more than the bound out at
    // once; each answer sends the next, and the progress counts whole rows.
    void queue_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<bool>("comparando");
        QTest::addColumn<QList<QStringList>>("primeros"); // the first requests, as sent
        QTest::addColumn<int>("total");
        const QString venta = QStringLiteral("20261201"), fin = QStringLiteral("20261217");
        const QString antes = QStringLiteral("20261101"), finAntes = QStringLiteral("20261117");
        QTest::newRow("by branch: each branch alone, the salesperson filter as home's")
            << QString() << false
            << QList<QStringList>{{"01", "%", "7|9", venta, fin},
                                  {"02", "%", "7|9", venta, fin},
                                  {"03", "%", "7|9", venta, fin},
                                  {"04", "%", "7|9", venta, fin}}
            << 6;
        QTest::newRow("by salesperson, comparing: home's branches, each salesperson, then its earlier pair")
            << QStringLiteral("vendedor") << true
            << QList<QStringList>{{"01|02", "V1", "7|9", venta, fin},
                                  {"01|02", "V1", "7|9", antes, finAntes},
                                  {"01|02", "V2", "7|9", venta, fin},
                                  {"01|02", "V2", "7|9", antes, finAntes}}
            << 10;
    }
    void queue()
    {
        QFETCH(QString, guardado);
        QFETCH(bool, comparando);
        QFETCH(QList<QStringList>, primeros);
        QFETCH(int, total);
        Escena e(solicitud(6, 5, comparando), guardado);
        auto& pedidos = e.fuente.resumenesPedidos;
        e.state.inicia();
        QCOMPARE(pedidos.argumentos, primeros);
        QCOMPARE(pedidos.cuenta(), 4);
        QCOMPARE(e.state.progreso(), QStringLiteral("0 de %1").arg(e.state.filas().size()));

        int respondidas = 0;
        while (pedidos.cuenta() > 0) {
            pedidos.responde(respuesta(100 + respondidas));
            ++respondidas;
            QVERIFY(pedidos.cuenta() <= BreakdownState::kEnCurso);
        }
        QCOMPARE(pedidos.pedidos.size(), total);
        QCOMPARE(respondidas, total);
        QVERIFY(e.state.terminado());
        QCOMPARE(e.state.progreso(), QStringLiteral("%1 de %1").arg(e.state.filas().size()));
        QCOMPARE(e.modelo.columna(Columna::cambio) >= 0, comparando);
    }

    // A failed row says "Sin datos" with the reason, goes below the rest, and "Reintentar"
    // asks for its failed half alone; the sum leaves it out until it is in.
    void failureAndRetry()
    {
        Escena e(solicitud(3, 0, true));
        auto& pedidos = e.fuente.resumenesPedidos;
        e.state.inicia();
        pedidos.responde(0, respuesta(100));
        pedidos.responde(1, respuesta(80));
        pedidos.responde(2, respuesta(300)); // Sucursal 2 now, its earlier half fails
        {
            const CapturedOutput consola(stderr);
            pedidos.falla(3, QStringLiteral("El servidor no respondió a tiempo."));
        }
        pedidos.responde(4, respuesta(50));
        pedidos.responde(5, respuesta(40));
        QCOMPARE(e.state.fallidas(), 1);
        QCOMPARE(e.state.progreso(), QStringLiteral("3 de 3"));
        QCOMPARE(nombres(e.modelo), (QStringList{"Sucursal 1", "Sucursal 3", "Sucursal 2", "Suma"}));
        const int total = e.modelo.columna(Columna::total);
        QCOMPARE(e.modelo.texto(2, total), QStringLiteral("Sin datos"));
        QCOMPARE(e.modelo.data(e.modelo.index(2, 1), Qt::ToolTipRole).toString(),
                 QStringLiteral("Sin datos: El servidor no respondió a tiempo."));
        QCOMPARE(e.modelo.texto(3, total), QStringLiteral("$ 150")); // 100 + 50: the failed row is left out

        e.state.reintenta();
        QCOMPARE(pedidos.pedidos.size(), 7);
        QCOMPARE(pedidos.argumentos.last(), (QStringList{"02", "%", "7|9", "20261101", "20261117"}));
        QCOMPARE(e.state.progreso(), QStringLiteral("2 de 3"));
        QCOMPARE(e.modelo.texto(2, total), QStringLiteral("…"));
        pedidos.responde(6, respuesta(150));
        QCOMPARE(e.state.fallidas(), 0);
        QCOMPARE(nombres(e.modelo), (QStringList{"Sucursal 2", "Sucursal 1", "Sucursal 3", "Suma"}));
        QCOMPARE(e.modelo.texto(0, e.modelo.columna(Columna::cambio)), QStringLiteral("▲ 100.0 %"));
        QCOMPARE(e.modelo.texto(3, total), QStringLiteral("$ 450"));
        e.state.reintenta(); // nothing failed: nothing is asked
        QCOMPARE(pedidos.pedidos.size(), 7);
    }

    // Rows fall into their sorted place as they come, each a single move; any column sorts,
    // both ways, and the rows not in and the sum stay at the bottom.
    void sort_data()
    {
        QTest::addColumn<Columna>("columna");
        QTest::addColumn<Qt::SortOrder>("orden");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("total, largest first (the default)")
            << Columna::total << Qt::DescendingOrder << QStringList{"Beta", "alfa", "Gama", "Delta", "Suma"};
        QTest::newRow("name, as Spanish sorts it")
            << Columna::nombre << Qt::AscendingOrder << QStringList{"alfa", "Beta", "Gama", "Delta", "Suma"};
        QTest::newRow("share, smallest first")
            << Columna::participacion << Qt::AscendingOrder << QStringList{"Gama", "alfa", "Beta", "Delta", "Suma"};
        QTest::newRow("change, largest first: new above any percentage")
            << Columna::cambio << Qt::DescendingOrder << QStringList{"Gama", "Beta", "alfa", "Delta", "Suma"};
    }
    void sort()
    {
        QFETCH(Columna, columna);
        QFETCH(Qt::SortOrder, orden);
        QFETCH(QStringList, esperados);
        BreakdownRequest s = solicitud(0, 0, true);
        for (const char* nombre : {"Gama", "alfa", "Beta", "Delta"})
            s.sucursales.append({QString::fromLatin1(nombre).left(2), QString::fromLatin1(nombre)});
        Escena e(s);
        auto& pedidos = e.fuente.resumenesPedidos;
        QSignalSpy moves(&e.modelo, &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(&e.modelo, &QAbstractItemModel::modelReset);
        e.state.inicia();
        resets.clear();
        QCOMPARE(e.modelo.columnaOrden(), Columna::total);
        // Gama 50 (nothing before), alfa 100 (was 100), Beta 200 (was 100); Delta not in yet.
        pedidos.responde(2, respuesta(100));
        pedidos.responde(3, respuesta(100));
        pedidos.responde(0, respuesta(50));
        pedidos.responde(1, respuesta(0));
        pedidos.responde(4, respuesta(200));
        pedidos.responde(5, respuesta(100));
        QCOMPARE(nombres(e.modelo), (QStringList{"Beta", "alfa", "Gama", "Delta", "Suma"}));
        QCOMPARE(moves.size(), 2); // alfa above Gama, then Beta to the top
        QCOMPARE(resets.size(), 0);

        e.modelo.sort(e.modelo.columna(columna), orden);
        QCOMPARE(nombres(e.modelo), esperados);
        QCOMPARE(e.modelo.texto(0, e.modelo.columna(Columna::participacion)).isEmpty(), false);
    }

    // Another concept reads the same answers: no request; the share and the sum only for those
    // that add up, and each figure in its concept's pattern.
    void conceptSwitch_data()
    {
        QTest::addColumn<QString>("concepto");
        QTest::addColumn<bool>("suma");
        QTest::addColumn<QString>("total"); // of the first row
        QTest::addColumn<QString>("barra");
        QTest::newRow("Venta: money, a share and a sum") << "Venta" << true << "$ 1,235"
                                                         << "Sucursal 2: 1.2 mil, 71.3 % del total";
        QTest::newRow("Pedidos: whole numbers") << "Pedidos" << true << "10"
                                                << "Sucursal 1: 10, 50 % del total";
        QTest::newRow("Ticket promedio: an average, no share, no sum") << "Ticket promedio" << false << "$ 250"
                                                                       << "Sucursal 1: 250";
    }
    void conceptSwitch()
    {
        QFETCH(QString, concepto);
        QFETCH(bool, suma);
        QFETCH(QString, total);
        QFETCH(QString, barra);
        Escena e(solicitud(2, 0, false));
        e.state.inicia();
        e.fuente.resumenesPedidos.responde(respuesta(497));
        e.fuente.resumenesPedidos.responde(respuesta(1234.5));
        e.state.cambiaConcepto(concepto);
        QCOMPARE(e.fuente.resumenesPedidos.pedidos.size(), 2);
        QCOMPARE(e.modelo.rowCount(), suma ? 3 : 2);
        QCOMPARE(e.modelo.columna(Columna::participacion) >= 0, suma);
        QCOMPARE(e.modelo.texto(0, e.modelo.columna(Columna::total)), total);
        QCOMPARE(e.modelo.descripcion(0), barra);
        QCOMPARE(e.modelo.barra(0).segments.size(), suma ? 2 : 1);
        QCOMPARE(tablaDesglose(e.modelo, {}).rows.size(), e.modelo.rowCount());
    }

    // The file and the page: the bars' column left out, figures as numbers in the concept's
    // spreadsheet format, the sum last; on paper the heading, the table and the bars.
    void exportAndReport()
    {
        Escena e(solicitud(2, 0, true));
        e.state.inicia();
        e.fuente.resumenesPedidos.responde(respuesta(1000));
        e.fuente.resumenesPedidos.responde(respuesta(800));
        e.fuente.resumenesPedidos.responde(respuesta(3000));
        e.fuente.resumenesPedidos.responde(respuesta(0));
        const ExportTable table = tablaDesglose(e.modelo, {{"Concepto", ExportCell::text("Venta")}});
        QCOMPARE(table.headers,
                 (QStringList{"Sucursal", "App", "% App", "Tradicional", "% Tradicional", "Total", "% del total",
                              "Total anterior", "Cambio"}));
        QCOMPARE(table.rows.size(), 3);
        const QList<ExportCell>& first = table.rows[0];
        QCOMPARE(first[0].shown, QStringLiteral("Sucursal 2"));
        QCOMPARE(first[5].kind, ExportCell::Kind::Number);
        QCOMPARE(first[5].number, 3000.0);
        QCOMPARE(first[5].sheetFormat, QStringLiteral("$ #,##0"));
        QCOMPARE(first[6].shown, QStringLiteral("75"));
        QCOMPARE(first[8].shown, QStringLiteral("nuevo"));
        QCOMPARE(table.rows[2][0].shown, QStringLiteral("Suma"));
        QCOMPARE(table.rows[2][8].shown, QStringLiteral("▲ 400.0 %"));
        QCOMPARE(table.rows[2][8].number, 400.0);

        const report::Report informe = informeDesglose(e.modelo, e.state, {{"Sucursal", "Todas"}}, Qt::yellow);
        QCOMPARE(informe.title, QStringLiteral("Desglose de Venta por sucursal"));
        QCOMPARE(informe.blocks.size(), 4); // title, heading, table, bars
        QCOMPARE(std::get<report::Table>(informe.blocks[2]).rows.size(), 3);
        QVERIFY(std::get<report::Drawing>(informe.blocks[3]).paint);
    }

    // Leaving stops the queue: nothing more is sent, and answers that arrive after change nothing.
    void leavingMidway()
    {
        Escena e(solicitud(8, 0, false));
        auto& pedidos = e.fuente.resumenesPedidos;
        e.state.inicia();
        pedidos.responde(0, respuesta(10));
        QCOMPARE(pedidos.pedidos.size(), 5);
        e.state.detiene();
        QSignalSpy cambios(&e.state, &BreakdownState::filaCambio);
        CapturedOutput consola(stderr);
        pedidos.responde(1, respuesta(20));
        pedidos.falla(2, QStringLiteral("Error de conexión"));
        QCOMPARE(pedidos.pedidos.size(), 5);
        QCOMPARE(cambios.size(), 0);
        QCOMPARE(e.state.progreso(), QStringLiteral("1 de 8"));
        QVERIFY(consola.text().contains("Descartada"));
    }

    // The split is the saved one, and a new one is saved and asked for afresh; the answers of the
    // split left behind are dropped.
    void splitPreference()
    {
        Escena e(solicitud(2, 3, false), QStringLiteral("vendedor"));
        e.state.inicia();
        QCOMPARE(e.state.por(), BreakdownState::Por::vendedor);
        QCOMPARE(e.modelo.encabezado(0), QStringLiteral("Vendedor"));
        QCOMPARE(e.state.filas().size(), 3);
        e.state.cambiaPor(BreakdownState::Por::sucursal);
        QCOMPARE(e.fuente.desgloseGuardado, QStringLiteral("sucursal"));
        QCOMPARE(e.state.filas().size(), 2);
        QCOMPARE(e.fuente.resumenesPedidos.pedidos.size(), 5);
        const CapturedOutput consola(stderr);
        e.fuente.resumenesPedidos.responde(0, respuesta(10)); // a salesperson's answer
        QCOMPARE(e.state.terminadas(), 0);
        QCOMPARE(tituloDesglose(e.state), QStringLiteral("Desglose de Venta por sucursal"));
    }
};

QTEST_GUILESS_MAIN(TstBreakdownState)
#include "tst_breakdown_state.moc"
