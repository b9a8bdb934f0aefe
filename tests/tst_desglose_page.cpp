// The breakdown screen over the demo backend, opened from the home screen as
// the user opens it: the branch rows of a concept that adds up sum to the home
// screen's figure, the salespeople's too; the toggles, the concept switcher,
// the table and its bars as a reader meets them; the heading of the export
// and the printed page; and back to the row's button. Then the bars' layout.
#include "backend/database_connect.h"
#include "chart/bar_chart.h"
#include "screens/breakdown/desglose_page.h"
#include "screens/breakdown/logic/breakdown_export.h"
#include "screens/home/home_page.h"
#include "screens/home/summary_table.h"
#include "shell/my_app.h"
#include "support/demo_server.h"
#include "support/private_home.h"
#include "support/time_zone.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <QToolButton>

namespace {

using Columna = BreakdownModel::Columna;

int registroDe(const HomeState& home, const QString& concepto)
{
    for (int i = 0; i < home.listaDatos().size(); ++i)
        if (home.listaDatos()[i].concepto->trimmed() == concepto)
            return i;
    return -1;
}

} // namespace

class DesglosePageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        usePrivateHome(home_);
        QVERIFY(demo_.start());
        provider_ = std::make_unique<DatabaseProvider>(demo_.origin(), demo_.origin());
    }

    // Every branch ticked, compared with the period before: the branch rows of each concept that
    // adds up, and the salespeople's rows, sum to the home screen's figure, now and before.
    void sumsAgreeWithHome()
    {
        const ScopedTimeZone mexico("America/Mexico_City");
        MyApp root(*provider_);
        root.resize(1280, 900);
        root.show();
        HomePage* home = root.homePage();
        QTRY_VERIFY_WITH_TIMEOUT(!home->state().cargandoDatos(), 15000);
        home->state().todasLasSucursales();
        home->state().cambiaComparacion(HomeState::Comparacion::anterior);
        QTRY_VERIFY_WITH_TIMEOUT(!home->state().cargandoDatos() && !home->state().cargandoComparacion()
                                     && home->state().comparacionMostrada() == HomeState::Comparacion::anterior,
                                 15000);
        const int venta = registroDe(home->state(), QStringLiteral("Venta"));
        QVERIFY(venta >= 0);
        auto* table = home->findChild<SummaryTable*>();
        QToolButton* button = table->botonDesglose(venta);
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), QStringLiteral("Desglose de Venta"));
        QTest::mouseClick(button, Qt::LeftButton);
        DesglosePage* page = nullptr;
        QTRY_VERIFY((page = root.findChild<DesglosePage*>()));
        QPointer<DesglosePage> alive(page);
        BreakdownState& state = page->state();

        for (const auto por : {BreakdownState::Por::sucursal, BreakdownState::Por::vendedor}) {
            page->findChild<QPushButton*>(BreakdownState::clave(por))->click();
            QCOMPARE(state.por(), por);
            QTRY_VERIFY_WITH_TIMEOUT(state.terminado(), 30000);
            QCOMPARE(state.fallidas(), 0);
            const BreakdownModel& modelo = *page->modelo();
            for (const QString concepto : {"Pedidos", "Piezas", "Venta"}) {
                state.cambiaConcepto(concepto);
                const datos& d = home->state().listaDatos()[registroDe(home->state(), concepto)];
                const int suma = modelo.rowCount() - 1;
                QVERIFY(modelo.data(modelo.index(suma, 0), BreakdownModel::SumaRol).toBool());
                QCOMPARE(modelo.texto(suma, modelo.columna(Columna::total)),
                         home->state().resumen().texto(registroDe(home->state(), concepto), SummaryModel::total));
                QVERIFY(qAbs(*modelo.cifra(suma, modelo.columna(Columna::total)) - *d.valor_total) < 0.005);
                const auto anterior
                    = home->state().resumen().cifraAnterior(registroDe(home->state(), concepto), &datos::valor_total);
                QVERIFY(qAbs(*modelo.cifra(suma, modelo.columna(Columna::totalAnterior)) - *anterior) < 0.005);
            }
            state.cambiaConcepto(QStringLiteral("Ticket promedio")); // an average: no sum, no share
            QCOMPARE(modelo.rowCount(), state.filas().size());
            QCOMPARE(modelo.columna(Columna::participacion), -1);
        }
        QCOMPARE(state.solicitud().vendedores.size() >= 30, true);

        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
        QTRY_COMPARE(QApplication::focusWidget(), button); // back on the row the breakdown came from
    }

    // The toggles and the switcher are named controls; the table reads as a table under its
    // headers, each bar described; the split is kept; the export's heading names the filters and
    // both periods. Ctrl+D on a row opens it, Escape goes back to that row's button.
    void readerAndKeyboard()
    {
        MyApp root(*provider_);
        root.resize(800, 600);
        root.show();
        HomePage* home = root.homePage();
        QTRY_VERIFY_WITH_TIMEOUT(!home->state().cargandoDatos() && !home->state().cargandoComparacion(), 15000);
        auto* table = home->findChild<SummaryTable*>();
        QToolButton* chart = table->botonGraficas(0);
        chart->setFocus();
        QApplication::setActiveWindow(&root);
        QTest::keyClick(chart, Qt::Key_D, Qt::ControlModifier);
        DesglosePage* page = nullptr;
        QTRY_VERIFY((page = root.findChild<DesglosePage*>()));
        QPointer<DesglosePage> alive(page);
        QCOMPARE(page->state().por(), BreakdownState::Por::vendedor); // as the last test left it
        QCOMPARE(page->state().concepto(), home->state().listaDatos()[0].concepto->trimmed());
        QTRY_VERIFY_WITH_TIMEOUT(page->state().terminado(), 30000);

        for (const QString name : {"sucursal", "vendedor", "concepto", "exportar", "imprimir", "volver"}) {
            auto* control = page->findChild<QAbstractButton*>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY(!control->accessibleName().isEmpty());
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
        }
        QAccessibleInterface* tabla = QAccessible::queryAccessibleInterface(page->tabla());
        QCOMPARE(tabla->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = tabla->tableInterface();
        const BreakdownModel& modelo = *page->modelo();
        const int barra = modelo.columna(Columna::barra);
        QCOMPARE(cells->columnCount(), modelo.columnCount());
        QAccessibleInterface* cell = cells->cellAt(0, barra);
        QVERIFY(cell->text(QAccessible::Name).contains(QStringLiteral(" % del total")));
        QCOMPARE(cell->text(QAccessible::Name), modelo.descripcion(0));
        QStringList headers;
        for (int i = 0; i < tabla->childCount(); ++i)
            if (tabla->child(i)->role() == QAccessible::ColumnHeader)
                headers << tabla->child(i)->text(QAccessible::Name);
        QVERIFY2(headers.contains(QStringLiteral("Barra del total"))
                     && headers.contains(QStringLiteral("% Tradicional")),
                 qPrintable(headers.join(u',')));

        const ExportTable export_ = page->tablaExportable();
        QStringList labels;
        for (const auto& line : export_.about)
            labels << line.first;
        QCOMPARE(labels.mid(0, 7),
                 (QStringList{"Concepto", "Desglose", "Sucursal", "Vendedor", "Clientes", "Desde", "Hasta"}));
        QCOMPARE(labels.contains(QStringLiteral("Desde anterior")), home->state().periodoAnterior().has_value());
        QCOMPARE(export_.headers.contains(QStringLiteral("Barra del total")), false);
        QCOMPARE(export_.rows.size(), modelo.rowCount());

        // On paper: the title, the heading, every row and the sum.
        QByteArray bytes;
        const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                                 QPageLayout::Millimeter);
        QVERIFY(!report::pdf(page->informe(), letter, &bytes));
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        file.close();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished());
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(printed.contains(tituloDesglose(page->state())), qPrintable(printed.left(400)));
        for (const QString& expected : {QStringLiteral("Clientes"), modelo.texto(0, 0), QStringLiteral("Suma")})
            QVERIFY2(printed.contains(expected), qPrintable(expected));

        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
        QTRY_COMPARE(QApplication::focusWidget(), table->botonDesglose(0));
    }

    // The bars read against one scale: a segment's width is its share of it, a negative one is
    // none, an earlier figure's outline may stand out beyond the bar, and the value follows
    // whichever is longer.
    void barLayout()
    {
        chart::BarChart chart;
        chart.bars = {{"A", {{30, Qt::blue}, {10, Qt::green}}, 50.0, "40", ""},
                      {"B", {{-5, Qt::blue}, {20, Qt::green}}, std::nullopt, "15", ""}};
        const chart::BarFonts fonts{QFont(), QFont()};
        const chart::BarLayout layout = chart::layOutBars(chart, QRectF(0, 0, 600, 100), fonts, 20);
        QCOMPARE(layout.scale, 50.0);
        const auto& a = layout.bars[0];
        const auto& b = layout.bars[1];
        const double unit = a.outline.width() / 50;
        QVERIFY(unit > 0);
        QCOMPARE(a.segments[0].width(), 30 * unit);
        QCOMPARE(a.segments[1].left(), a.segments[0].right());
        QCOMPARE(b.segments[0].width(), 0.0);
        QCOMPARE(b.segments[1].width(), 20 * unit);
        QCOMPARE(b.row.top(), 20.0);
        QVERIFY(a.valueBox.left() > a.outline.right());
        QVERIFY(b.valueBox.left() > b.segments[1].right() && b.valueBox.left() < a.valueBox.left());
        QVERIFY(a.nameBox.right() <= a.segments[0].left());
        chart.scale = 100.0; // the screen's rows each draw one bar against the scale of all
        QCOMPARE(chart::layOutBars(chart, QRectF(0, 0, 600, 100), fonts, 20).bars[0].outline.width() * 2,
                 a.outline.width());
    }

private:
    QTemporaryDir home_;
    DemoServer demo_;
    std::unique_ptr<DatabaseProvider> provider_;
};

QTEST_MAIN(DesglosePageTest)
#include "tst_desglose_page.moc"
