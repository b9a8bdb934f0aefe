// The printed reports of both screens, rendered to PDF on the offscreen
// platform and read back with poppler's pdftotext and pdfinfo; "Imprimir" and
// Ctrl+P on both screens; the PDF choice of the export and its failures.
#include "export/table_file.h"
#include "print/report.h"
#include "screens/charts/graficas_page.h"
#include "screens/charts/logic/weeks_export.h"
#include "screens/charts/logic/weeks_report.h"
#include "screens/home/home_page.h"
#include "screens/home/logic/summary_model.h"
#include "screens/home/logic/summary_report.h"
#include "support/scripted_backend.h"
#include "support/scripted_source.h"
#include "support/time_zone.h"
#include "support/screen_fixtures.h"
#include "widgets/alert_overlay.h"
#include "widgets/export_actions.h"
#include "widgets/print_actions.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// One summary record: the concept and the five figures as the backend sends them.
struct Registro {
    // A plain aggregate, so kResumen can be a static array of brace-initialised records.
    const char* concepto;
    // Kept as doubles, so they go into the JSON as numbers; how each one is rounded is checked
    // only in the PDF text.
    double app, porcentajeApp, tradicional, porcentajeTradicional, total;
};

// Seven records, so that the band falls before the sixth and every value pattern shows.
const Registro kResumen[] = {
    {" Ventas ", 1234567.5, 45.678, -2.5, 45, 1234565},
    {"Clientes nuevos", 250, 10, 2250, 90, 2500},
    {"Pedidos", 0.4, 0, 12, 100, 12.4},
    {"Ticket promedio", 1500.25, 60.5, 980.75, 39.5, 1250.5},
    {"Venta por cliente", 99.5, 50, 100.49, 50, 199.99},
    {"Margen", 1234567.5, 33.333, 7.125, 66.667, 1234574.625},
    {"Devoluciones", -15.5, 1, -200, 99, -215.5},
};

// Builds the scripted answer to the summary query: an object whose "ventas" array holds one entry
// per kResumen record. ordered_json keeps the keys in insertion order in the dump.
std::string resumenAnswer()
{
    nlohmann::ordered_json ventas = nlohmann::ordered_json::array();
    // Pre-incremented, so the seven records get orden 1 to 7 in array order.
    int orden = 0;
    for (const Registro& r : kResumen)
        ventas.push_back({{"orden", ++orden},
                          {"concepto", r.concepto},
                          {"valor_app", r.app},
                          {"valor_tradicional", r.tradicional},
                          {"valor_total", r.total},
                          {"porcentaje_app", r.porcentajeApp},
                          {"porcentaje_tradicional", r.porcentajeTradicional}});
    return nlohmann::ordered_json{{"ventas", ventas}}.dump();
}

// The summary page's today.
const QDateTime kHoy(QDate(2026, 12, 17), QTime(9, 30));

const char* kBranches = R"({"sucursales":[{"sucursal":"01","nombre_sucursal":"Centro"},)"
                        R"({"sucursal":"02","nombre_sucursal":"Norte"}]})";
const char* kPeople = R"({"vendedores":[{"persona":"V1","nombre_vendedor":"Ana"}]})";

// Weeks from Sunday 2023-12-31 on: week i has app 1000 + 250 i and tradicional 5000 + 1500.5 i.
QList<datosGraficas> semanas(int count)
{
    // The leading :: calls the global helper and not this function, which would otherwise call
    // itself. Week i = 2 gives 1500 and 5000 + 3001 = 8001, the "1,500.00|8,001.00" week in the
    // table test.
    return ::semanas(count, [](int i) { return qMakePair(1000.0 + 250 * i, 5000 + 1500.5 * i); });
}

// Output comes from standard output, decoded as UTF-8. A run that is still going after 30 s, or
// that exits non-zero, gives an empty string, so the callers' comparisons fail instead of hanging.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of one page (or of all, page 0) with its layout kept.
QString pdfText(const QString& path, int page = 0)
{
    // -layout keeps columns apart with runs of blanks, which cells() relies on. "-f n -l n" limits
    // the text to page n, and the final "-" sends it to standard output.
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
}

QString pdfInfo(const QString& path, const QString& key)
{
    // pdfinfo prints one "Key: value" line per field. The multiline anchors match the key only at
    // a line start, and captured(1) is empty when the key is absent or the run failed.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {path})).captured(1).trimmed();
}

// A line of laid-out text as its cells: the runs between gaps of two blanks or more.
QStringList cells(const QString& line)
{
    // A single blank stays inside a cell. For example, "Clientes nuevos    250   10" gives
    // "Clientes nuevos", "250" and "10".
    return line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
}

// The cells of the first line whose first cell is the given text.
QStringList rowOf(const QString& text, const QString& first)
{
    // Returns an empty list when no line matches, so a QCOMPARE against an expected row then fails
    // and shows the whole expected row.
    for (const QString& line : text.split(u'\n'))
        if (const QStringList row = cells(line); !row.isEmpty() && row.first() == first)
            return row;
    return {};
}

// The cells of the first line holding a cell with the given text, from that cell on.
QStringList runFrom(const QString& text, const QString& first)
{
    // The cell may sit in the middle of a line, as where the legend and the pie's title share one.
    // The result starts at the first occurrence of that cell.
    for (const QString& line : text.split(u'\n'))
        if (const QStringList row = cells(line); row.contains(first))
            return row.mid(row.indexOf(first));
    return {};
}

// Matches by accessible name, not by text, and skips hidden buttons. Returns null when no visible
// button has the name.
QAbstractButton* buttonNamed(QWidget* page, const QString& name)
{
    for (auto* button : page->findChildren<QAbstractButton*>())
        if (button->accessibleName() == name && button->isVisible())
            return button;
    return nullptr;
}

// The lambdas let QTRY_VERIFY and QCOMPARE, which return on failure, be used in a function that
// returns a QString. A failure is recorded and only the lambda returns, which is why alert is
// checked afterwards. The alert is dismissed with Aceptar before the text is returned.
QString alertText(QWidget* page)
{
    AlertOverlay* alert = nullptr;
    [&] { QTRY_VERIFY((alert = page->window()->findChild<AlertOverlay*>())); }();
    if (!alert)
        return {};
    [&] { QCOMPARE(alert->accessibleName(), QStringLiteral("Error")); }();
    QString text;
    for (auto* label : alert->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("No se pudo")))
            text = label->text();
    QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
    return text;
}

QPageLayout paper(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    // Margins are 12.7 mm on each side. Landscape swaps the page's width and height, as the
    // expected point sizes in paperSizeAndOrientation show.
    return QPageLayout(QPageSize(size), orientation, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

// The summary report of many records, as "Imprimir" and "Guardar como PDF" get it.
report::Report longSummary(int records)
{
    // Record i has app 1234.5·i and total 1232·i, so with 20000 records the last concept is
    // "Concepto 19999", which longPreviewShowsItsFirstPages looks for on the final page.
    QList<datos> list;
    for (int i = 0; i < records; ++i)
        list.append(datos{QStringLiteral("Concepto %1").arg(i), 1234.5 * i, 45.6, -2.5, 54.4, 1232.0 * i});
    SummaryModel resumen(Qt::white, Qt::gray);
    resumen.muestra(list);
    return informeResumen(resumen, {}, QDateTime(), Qt::yellow);
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test. It checks the temporary home and hands it to usePrivateHome
    // before any page is made. Registering FONT_DIR's faces and making 14 px Poppins the
    // application font fixes the text widths that decide where pdftotext splits cells and where
    // labels are drawn in imprimirFitsAt800x600.
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
        // The program's faces, as the program loads them.
        for (const QString& face : QDir(QStringLiteral(FONT_DIR)).entryList({QStringLiteral("*.ttf")}))
            QFontDatabase::addApplicationFont(QDir(QStringLiteral(FONT_DIR)).filePath(face));
        QFont poppins(QStringLiteral("Poppins"));
        poppins.setPixelSize(14);
        QApplication::setFont(poppins);
        // Without pdftotext on PATH every PDF check would compare against empty text, so the run
        // stops here with a message instead.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: scripts/install-deps installs poppler-utils");

        // One scripted backend answers by request name and is shared by every summary page. The
        // charts page gets its own ScriptedSource in chartsPage, and "graficas" is given an empty
        // list here.
        backend_ = std::make_unique<ScriptedBackend>();
        backend_->answer("comboSucursales", kBranches);
        backend_->answer("comboVendedoresSucursales", kPeople);
        backend_->answer("consultaVentasX", resumenAnswer());
        backend_->answer("graficas", R"({"datos_grafica":[]})");
    }

    // Drops the shared backend after the last test, once cleanup has already reset every page
    // built on it.
    void cleanupTestCase() { backend_.reset(); }

    void summaryRowsInTheScreensFormats_data()
    {
        QTest::addColumn<QStringList>("row");
        // Whole numbers for the first three records, "$ " for the fourth and
        // fifth, up to two decimals from the sixth on; percentages as numbers.
        QTest::newRow("1") << QStringList{"Ventas", "1,234,568", "45.68", "-3", "45", "1,234,565"};
        QTest::newRow("2") << QStringList{"Clientes nuevos", "250", "10", "2,250", "90", "2,500"};
        QTest::newRow("3") << QStringList{"Pedidos", "0", "0", "12", "100", "12"};
        QTest::newRow("4") << QStringList{"Ticket promedio", "$ 1,500", "60.5", "$ 981", "39.5", "$ 1,251"};
        QTest::newRow("5") << QStringList{"Venta por cliente", "$ 100", "50", "$ 100", "50", "$ 200"};
        QTest::newRow("6") << QStringList{"Margen", "1,234,567.5", "33.33", "7.13", "66.67", "1,234,574.63"};
        QTest::newRow("7") << QStringList{"Devoluciones", "-15.5", "1", "-200", "99", "-215.5"};
    }
    // Each data row rewrites the same Letter summary PDF and looks up its row by the concept. For
    // example, the sixth record's 7.125 must print as "7.13" and 33.333 as "33.33".
    void summaryRowsInTheScreensFormats()
    {
        QFETCH(QStringList, row);
        const QString path = summaryPdf(paper(QPageSize::Letter, QPageLayout::Portrait));
        QCOMPARE(rowOf(pdfText(path), row.first()), row);
    }

    void summaryHeadingAndFooter_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("branch") << "Sucursal"
                                << "Centro";
        QTest::newRow("salespeople") << "Vendedor"
                                     << "Todos";
        QTest::newRow("clients") << "Clientes"
                                 << "Todos";
        QTest::newRow("from") << "Desde"
                              << "10 de diciembre de 2026"; // the page's today, kHoy, a week back
        QTest::newRow("to") << "Hasta"
                            << "17 de diciembre de 2026";
    }
    // printedAt is fixed so the footer's stamp can be compared exactly. The "Actualizado a las"
    // time is read back from the page's state, because it comes from when the data finished
    // loading.
    void summaryHeadingAndFooter()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        report::Report informe = summaryPage()->informe();
        informe.printedAt = QDateTime(QDate(2026, 12, 18), QTime(9, 5));
        const QString path = write(informe, paper(QPageSize::Letter, QPageLayout::Portrait), QStringLiteral("resumen"));
        const QString text = pdfText(path);
        QCOMPARE(rowOf(text, QStringLiteral("Resumen de ventas")), QStringList{"Resumen de ventas"});
        QCOMPARE(rowOf(text, label), (QStringList{label, value}));
        // summaryPage(), called above, set home_page_, so this reads the same page's state.
        const QString loaded = home_page_->state().actualizado().toString(QStringLiteral("HH:mm"));
        QVERIFY(!loaded.isEmpty());
        QVERIFY2(text.contains(QStringLiteral("Actualizado a las ") + loaded), qPrintable(text));
        // The header row as on screen, then the footer.
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("\\n\\s*App\\s{2,}%\\s{2,}Tradicional\\s{2,}%\\s{2,}Total"))));
        // The footer line must split into exactly two cells: the page counter and the print stamp.
        const QStringList footer = rowOf(text, QStringLiteral("Talvoro · Página 1 de 1"));
        QCOMPARE(footer.size(), 2);
        QCOMPARE(footer[1], QStringLiteral("Impreso el 18 de diciembre de 2026, 09:05"));
        // All seven records, the heading and the footer must fit on a single Letter page.
        QCOMPARE(pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
    }

    // While comparing, the report names the earlier period and ends each row with its change.
    void comparedSummaryPrintsTheChange()
    {
        HomePage* page = summaryPage();
        // A yearly comparison moves the earlier period back one year, so the expected earlier
        // start is 10 December 2025 against the current 10 December 2026.
        page->state().cambiaComparacion(HomeState::Comparacion::anio);
        // The choice is saved: the next tests' pages start without it.
        const auto restore = qScopeGuard([page] { page->state().cambiaComparacion(HomeState::Comparacion::ninguna); });
        // Both the current and the comparison loads must finish, within 15 s, before the report is
        // built. Otherwise it would come from a half-loaded state.
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().cargandoDatos() && !page->state().cargandoComparacion(), 15000);
        const QString text = pdfText(summaryPdf(paper(QPageSize::Letter, QPageLayout::Portrait)));
        QCOMPARE(rowOf(text, QStringLiteral("Comparar con")),
                 (QStringList{"Comparar con", "Mismo periodo del año anterior"}));
        QCOMPARE(rowOf(text, QStringLiteral("Desde anterior")),
                 (QStringList{"Desde anterior", "10 de diciembre de 2025"}));
        QVERIFY(text.contains(QRegularExpression(
            QStringLiteral("\\n\\s*App\\s{2,}%\\s{2,}Tradicional\\s{2,}%\\s{2,}Total\\s{2,}Cambio"))));
        QCOMPARE(rowOf(text, QStringLiteral("Ventas")),
                 (QStringList{"Ventas", "1,234,568", "45.68", "-3", "45", "1,234,565", "="}));
        // With the comparison on, each record row gains a seventh cell for the change, including
        // the last record.
        QCOMPARE(rowOf(text, QStringLiteral("Devoluciones")).size(), 7);
    }

    void paperSizeAndOrientation_data()
    {
        QTest::addColumn<bool>("charts");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("points");
        QTest::newRow("summary, Letter") << false << int(QPageSize::Letter) << "612 x 792 pts (letter)";
        QTest::newRow("summary, A4") << false << int(QPageSize::A4) << "595 x 842 pts (A4)";
        QTest::newRow("charts, Letter") << true << int(QPageSize::Letter) << "792 x 612 pts (letter)";
        QTest::newRow("charts, A4") << true << int(QPageSize::A4) << "842 x 595 pts (A4)";
    }
    // Letter is 612 x 792 points, that is 8.5 x 11 inches at 72 points per inch, and the landscape
    // charts report swaps that to 792 x 612. pdfinfo adds the paper's name in parentheses.
    void paperSizeAndOrientation()
    {
        QFETCH(bool, charts);
        QFETCH(int, size);
        QFETCH(QString, points);
        // The report keeps its orientation; the first paper is Letter without a printer.
        const report::Report informe = charts ? chartsPage(11)->informe() : summaryPage()->informe();
        QCOMPARE(informe.orientation, charts ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Letter, unless the system has a default printer with a paper of its own.
        const QPageLayout first = print_actions::paginaInicial(informe.orientation);
        // The Letter check is skipped when a default printer exists, since its paper may differ.
        // The orientation must match either way.
        if (QPrinterInfo::defaultPrinter().isNull())
            QCOMPARE(first.pageSize().id(), QPageSize::Letter);
        QCOMPARE(first.orientation(), informe.orientation);
        const QString path = write(informe, paper(QPageSize::PageSizeId(size), informe.orientation),
                                   charts ? QStringLiteral("graficas") : QStringLiteral("resumen"));
        QCOMPARE(pdfInfo(path, QStringLiteral("Page size")), points);
    }

    void chartsHeadingLegendAndPie_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("row");
        // Today Wednesday 2024-03-13: the range runs from Sunday 7 Jan to Saturday 16 Mar.
        QTest::newRow("concept") << "Venta" << QStringList{"Venta"};
        QTest::newRow("branch") << "Sucursal" << QStringList{"Sucursal", "Centro, Norte"};
        QTest::newRow("salespeople") << "Vendedor" << QStringList{"Vendedor", "Ana"};
        QTest::newRow("from") << "Desde" << QStringList{"Desde", "7 ene 24"};
        QTest::newRow("to") << "Hasta" << QStringList{"Hasta", "16 mar 24"};
        // The stretched line's item gives its factor, as on the screen.
        QTest::newRow("legend") << "Tradicional" << QStringList{"Tradicional", "Aplicación (escala ×5.7)"};
        QTest::newRow("pie's week") << "Semana del 14 ene 24 al 20 ene 24"
                                    << QStringList{"Semana del 14 ene 24 al 20 ene 24"};
    }
    // Only page 1's text is read. The mid() keeps just as many cells as expected, so whatever
    // follows on the same line, such as the pie's part, does not matter.
    void chartsHeadingLegendAndPie()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, row);
        GraficasPage* page = chartsPage(11);
        page->state().tocaFila(2); // the third week, 14 ene 24, for the pie
        const QString text = pdfText(
            write(page->informe(), paper(QPageSize::Letter, QPageLayout::Landscape), QStringLiteral("graficas")), 1);
        // The legend and the pie's title share a line, the one beside the other.
        QCOMPARE(runFrom(text, first).mid(0, row.size()), row);
    }

    void chartsAxesAndPieValues()
    {
        GraficasPage* page = chartsPage(11);
        page->state().tocaFila(2);
        // The drawing alone: the chart and the pie, without the table's dates.
        report::Report drawing = page->informe();
        // Erase-remove keeps only the Drawing blocks. Exactly one must remain, and it holds the
        // chart and the pie together.
        drawing.blocks.erase(
            std::remove_if(drawing.blocks.begin(), drawing.blocks.end(),
                           [](const report::Block& b) { return !std::holds_alternative<report::Drawing>(b); }),
            drawing.blocks.end());
        QCOMPARE(drawing.blocks.size(), 1);
        const QString path
            = write(drawing, paper(QPageSize::Letter, QPageLayout::Landscape), QStringLiteral("grafica"));
        const QString text = pdfText(path, 1);
        // Every week in view labels the category axis, the first week lies outside it. The
        // labels are slanted, which the layout mode breaks apart: in the content's order they
        // come a letter a line.
        QString slanted = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
        slanted.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char* label : {"7ene24", "14ene24", "21ene24", "28ene24", "4feb24", "11feb24", "18feb24", "25feb24",
                                  "3mar24", "10mar24"})
            QVERIFY2(slanted.contains(QLatin1String(label)), label);
        // "31 dic 23" is week 0, the one that falls before the range starts on 7 January.
        QVERIFY(!slanted.contains(QStringLiteral("31dic23")));
        // The value axis in Spanish compact form with the second scale (escala 20,000 / 3,500).
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("20 mil\\s+\\|\\s+3.5 mil"))), qPrintable(text));
        // The pie: each channel with its value.
        for (const QString& value : {QStringLiteral("8,001"), QStringLiteral("1,500")})
            QVERIFY2(text.contains(value), qPrintable(value));
    }

    void chartsTableHoldsTheWeeksInView_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::newRow("answer's order") << false;
        QTest::newRow("largest Aplicación first") << true;
    }
    // A table line is one with four cells whose first cell reads like "7 ene 24", a day, a month
    // word and a two-digit year starting with 2. Its cells are joined with '|' for comparison.
    void chartsTableHoldsTheWeeksInView()
    {
        QFETCH(bool, ascending);
        GraficasPage* page = chartsPage(11);
        if (ascending)
            page->state().ordena(2, true);
        const QString text = pdfText(
            write(page->informe(), paper(QPageSize::Letter, QPageLayout::Landscape), QStringLiteral("graficas")));
        QStringList rows;
        for (const QString& line : text.split(u'\n'))
            if (const QStringList row = cells(line);
                row.size() == 4 && row[0].contains(QRegularExpression("^\\d+ \\w+ 2\\d$")))
                rows << row.join(u'|');
        // The weeks in view: the first is not.
        QStringList expected{"7 ene 24|13 ene 24|1,250.00|6,500.50",   "14 ene 24|20 ene 24|1,500.00|8,001.00",
                             "21 ene 24|27 ene 24|1,750.00|9,501.50",  "28 ene 24|3 feb 24|2,000.00|11,002.00",
                             "4 feb 24|10 feb 24|2,250.00|12,502.50",  "11 feb 24|17 feb 24|2,500.00|14,003.00",
                             "18 feb 24|24 feb 24|2,750.00|15,503.50", "25 feb 24|2 mar 24|3,000.00|17,004.00",
                             "3 mar 24|9 mar 24|3,250.00|18,504.50",   "10 mar 24|16 mar 24|3,500.00|20,005.00"};
        if (ascending)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(rows, expected);
        // The first row's third cell tells the two orders apart: 3,500.00 is week 10's app value
        // (1000 + 250·10), and 1,250.00 is week 1's.
        QCOMPARE(rows.first().split(u'|').value(2),
                 ascending ? QStringLiteral("3,500.00") : QStringLiteral("1,250.00"));
    }

    void longWeekTableSplitsBetweenRows_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pages");
        // 155 weeks in view, landscape, 26-unit rows under the heading and the chart.
        QTest::newRow("Letter") << int(QPageSize::Letter) << 9;
        QTest::newRow("A4") << int(QPageSize::A4) << 9;
    }
    // With today 16 December 2026, 155 weeks run from 31 December 2023 to the week of 13 December
    // 2026. The range is widened so that all 155 are in view, and the page count is the same on
    // both papers.
    void longWeekTableSplitsBetweenRows()
    {
        QFETCH(int, size);
        QFETCH(int, pages);
        GraficasPage* page = chartsPage(155, QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        page->state().cambiaRango(page->state().fechaMinima(), page->state().fechaMaxima().addDays(-1));
        QCOMPARE(semanasVisibles(page->state()).size(), 155);
        const QString path = write(page->informe(), paper(QPageSize::PageSizeId(size), QPageLayout::Landscape),
                                   QStringLiteral("largo"));
        QCOMPARE(pdfInfo(path, QStringLiteral("Pages")), QString::number(pages));
        QStringList rows;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(path, p);
            // Every page carries the footer with "Página p de pages", and it must split into
            // exactly two cells.
            QCOMPARE(rowOf(text, QStringLiteral("Talvoro · Página %1 de %2").arg(p).arg(pages)).size(), 2);
            if (p > 1) // the header row repeats on each page the table reaches
                QCOMPARE(rowOf(text, QStringLiteral("F. Inicio")), tablaSemanas({}, {}).headers);
            // Whole rows only: every week's four cells on one line, in order.
            for (const QString& line : text.split(u'\n')) {
                const QStringList row = cells(line);
                if (row.size() != 4 || !row[0].contains(QRegularExpression("^\\d+ \\w+ 2\\d$")))
                    continue;
                rows << row.join(u'|');
            }
        }
        // Rows are gathered from every page. Exactly 155 rows with the right first, middle and
        // last weeks means no week is split, dropped or repeated at a page break. Row 77 is 1000 +
        // 250·77 = 20,250 and 5000 + 1500.5·77 = 120,538.50.
        QCOMPARE(rows.size(), 155);
        QCOMPARE(rows.first(), QStringLiteral("31 dic 23|6 ene 24|1,000.00|5,000.00"));
        QCOMPARE(rows[77], QStringLiteral("22 jun 25|28 jun 25|20,250.00|120,538.50"));
        QCOMPARE(rows.last(), QStringLiteral("13 dic 26|19 dic 26|39,500.00|236,077.00"));
    }

    void imprimirOpensThePreview_data()
    {
        QTest::addColumn<bool>("charts");
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("summary, button") << false << false;
        QTest::newRow("summary, Ctrl+P") << false << true;
        QTest::newRow("charts, button") << true << false;
        QTest::newRow("charts, Ctrl+P") << true << true;
    }
    // Shortcuts only reach the active window, so the Ctrl+P case activates the page first. The
    // button case clicks Imprimir directly.
    void imprimirOpensThePreview()
    {
        QFETCH(bool, charts);
        QFETCH(bool, byShortcut);
        QWidget* page = charts ? static_cast<QWidget*>(chartsPage(11)) : summaryPage();
        QAbstractButton* imprimir = buttonNamed(page, QStringLiteral("Imprimir"));
        QVERIFY(imprimir);
        QCOMPARE(imprimir->toolTip(), QStringLiteral("Imprimir (Ctrl+P)"));
        if (byShortcut) {
            QApplication::setActiveWindow(page);
            QVERIFY(QTest::qWaitForWindowActive(page));
            QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
        } else {
            QTest::mouseClick(imprimir, Qt::LeftButton);
        }
        QPrintPreviewDialog* preview = nullptr;
        // The preview is found by its object name, and it only counts once it is visible.
        QTRY_VERIFY((preview = page->findChild<QPrintPreviewDialog*>(QStringLiteral("vistaPrevia"))));
        QTRY_VERIFY(preview->isVisible());
        // The screenshot is saved only when TALVORO_PRINT_SAMPLES names a folder.
        if (const QString samples = qEnvironmentVariable("TALVORO_PRINT_SAMPLES"); !samples.isEmpty())
            preview->grab().save(QDir(samples).filePath(QStringLiteral("vista-previa-%1.png").arg(charts)));
        // The paper size does not depend on orientation, so paginaInicial's Portrait layout gives
        // the expected size for both pages.
        QCOMPARE(preview->printer()->pageLayout().pageSize(),
                 print_actions::paginaInicial(QPageLayout::Portrait).pageSize());
        QCOMPARE(preview->printer()->pageLayout().orientation(),
                 charts ? QPageLayout::Landscape : QPageLayout::Portrait);
        QVERIFY(preview->findChild<QAction*>(QStringLiteral("guardarPdf")));
        // Cancelled: nothing written, nothing shown.
        const QStringList before = QDir(home_.path()).entryList(QDir::Files);
        preview->reject();
        QTRY_VERIFY(!page->findChild<QPrintPreviewDialog*>());
        QCOMPARE(QDir(home_.path()).entryList(QDir::Files), before);
        QVERIFY(!page->window()->findChild<AlertOverlay*>());
    }

    void savedAsPdfFromTheExportAndThePreview_data()
    {
        QTest::addColumn<bool>("charts");
        QTest::addColumn<bool>("fromPreview");
        QTest::newRow("summary, export's PDF filter") << false << false;
        QTest::newRow("summary, preview's Guardar como PDF") << false << true;
        QTest::newRow("charts, export's PDF filter") << true << false;
        QTest::newRow("charts, preview's Guardar como PDF") << true << true;
    }
    // Both routes, the export's PDF filter and the preview's Guardar como PDF, must write the same
    // kind of PDF to the chosen name.
    void savedAsPdfFromTheExportAndThePreview()
    {
        QFETCH(bool, charts);
        QFETCH(bool, fromPreview);
        QWidget* page = charts ? static_cast<QWidget*>(chartsPage(11)) : summaryPage();
        QFileDialog* dialog = saveDialog(page, fromPreview);
        QVERIFY(dialog);
        const QString target = home_.filePath(QStringLiteral("informe-%1-%2").arg(charts).arg(fromPreview));
        if (!fromPreview) { // the user picks the third type in the export's list
            QCOMPARE(dialog->nameFilters().value(2), QStringLiteral("Documento PDF (*.pdf)"));
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // Two Down presses move from the first filter to the third, which holds only if the
            // combo starts on the first.
            QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().value(2));
        }
        dialog->selectFile(target); // no suffix: the PDF filter's
        static_cast<QDialog*>(dialog)->accept();
        // The name was chosen without a suffix, so the file is expected with ".pdf" appended. It
        // is written asynchronously, hence QTRY.
        QTRY_VERIFY(QFile::exists(target + QStringLiteral(".pdf")));
        const QString text = pdfText(target + QStringLiteral(".pdf"));
        QVERIFY(text.contains(charts ? QStringLiteral("Venta") : QStringLiteral("Resumen de ventas")));
        QVERIFY(text.contains(QStringLiteral("Talvoro · Página 1 de")));
        // On the first paper, in the report's orientation.
        const QSizeF points = print_actions::paginaInicial(charts ? QPageLayout::Landscape : QPageLayout::Portrait)
                                  .fullRect(QPageLayout::Point)
                                  .size();
        // section() drops " pts" and everything after it. Letter portrait, for example, must read
        // "612 x 792", matching paginaInicial's full rect rounded to whole points.
        QCOMPARE(
            pdfInfo(target + QStringLiteral(".pdf"), QStringLiteral("Page size")).section(QStringLiteral(" pts"), 0, 0),
            QStringLiteral("%1 x %2").arg(qRound(points.width())).arg(qRound(points.height())));
        // Nothing left beside it by the replacing write.
        QCOMPARE(QDir(home_.path()).entryList({QStringLiteral("informe-*")}, QDir::Files),
                 QStringList{QFileInfo(target).fileName() + QStringLiteral(".pdf")});
        // The file is removed so the next data row's listing of informe-* starts empty. A preview
        // left open by the preview route is rejected.
        QFile::remove(target + QStringLiteral(".pdf"));
        if (auto* preview = page->findChild<QPrintPreviewDialog*>())
            preview->reject();
    }

    void failedPdfWriteShowsTheError_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::newRow("export") << false;
        QTest::newRow("preview") << true;
    }
    void failedPdfWriteShowsTheError()
    {
        QFETCH(bool, fromPreview);
        HomePage* page = summaryPage();
        QFileDialog* dialog = saveDialog(page, fromPreview);
        // No one may add files there; its top holds folders only, which the dialog's
        // model lists without reading them while the PDF is written.
        dialog->selectFile(QStringLiteral("/sys/talvoro-resumen.pdf"));
        // The accept goes through QDialog's accept because the path names a file that cannot be
        // created.
        static_cast<QDialog*>(dialog)->accept();
        // The alert is expected over the preview when the save came from there, and over the page
        // otherwise.
        QWidget* over = fromPreview ? static_cast<QWidget*>(page->findChild<QPrintPreviewDialog*>()) : page;
        const QString message = alertText(over);
        // The message must quote the path in «» and then give a reason after ": ".
        QVERIFY2(message.startsWith(QStringLiteral("No se pudo guardar «/sys/talvoro-resumen.pdf»: ")),
                 qPrintable(message));
        QVERIFY(!QFile::exists(QStringLiteral("/sys/talvoro-resumen.pdf")));
        if (auto* preview = page->findChild<QPrintPreviewDialog*>())
            preview->reject();
    }

    // Pointing the preview's printer at a PDF file under /proc and emitting paintRequested
    // directly runs the print path without the dialog's own buttons. The failure must show an
    // alert over the page.
    void failedPrinterShowsTheError()
    {
        HomePage* page = summaryPage();
        QTest::mouseClick(buttonNamed(page, QStringLiteral("Imprimir")), Qt::LeftButton);
        QPrintPreviewDialog* preview = nullptr;
        QTRY_VERIFY((preview = page->findChild<QPrintPreviewDialog*>()));
        // A printer that cannot be written to, as when its device refuses the job.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(QStringLiteral("/proc/talvoro-impresion.pdf"));
        emit preview->paintRequested(preview->printer());
        const QString message = alertText(page);
        QVERIFY2(message.startsWith(QStringLiteral("No se pudo imprimir en «/proc/talvoro-impresion.pdf»: ")),
                 qPrintable(message));
        preview->reject();
    }

    // A long report's preview opens on its first pages and says so; printing from it takes them all.
    void longPreviewShowsItsFirstPages()
    {
        // With 20000 records the note must give the number of pages shown, equal to the preview's
        // page count, and a total above 500.
        QWidget screen;
        screen.resize(800, 600);
        screen.show();
        QPrintPreviewDialog* preview = print_actions::imprime(&screen, longSummary(20000), QStringLiteral("resumen"));
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        QTRY_VERIFY(pages->pageCount() > 0);
        auto* nota = preview->findChild<QLabel*>(QStringLiteral("notaVistaPrevia"));
        QVERIFY(nota && nota->isVisible());
        const QRegularExpressionMatch counted
            = QRegularExpression(QStringLiteral("^La vista previa muestra las primeras (\\d+) de (\\d+) páginas; "
                                                "«Imprimir» y «Guardar como PDF» incluyen todas\\.$"))
                  .match(nota->text());
        QVERIFY2(counted.hasMatch(), qPrintable(nota->text()));
        QCOMPARE(counted.captured(1).toInt(), pages->pageCount());
        const int all = counted.captured(2).toInt();
        QVERIFY2(pages->pageCount() < all && all > 500, qPrintable(nota->text()));

        const QString target = home_.filePath(QStringLiteral("todas.pdf"));
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(target);
        // Printing through paintRequested must write every page of the total, not just the
        // previewed ones, and the last page must hold the last record.
        emit preview->paintRequested(preview->printer());
        QCOMPARE(pdfInfo(target, QStringLiteral("Pages")).toInt(), all);
        QVERIFY(pdfText(target, all).contains(QStringLiteral("Concepto 19999")));
        QFile::remove(target);
        preview->reject();

        // A short one shows whole, with no note.
        preview = print_actions::imprime(&screen, longSummary(7), QStringLiteral("resumen"));
        QTRY_VERIFY(preview->findChild<QPrintPreviewWidget*>()->pageCount() == 1);
        // isVisibleTo is used so the check does not depend on whether the preview window itself is
        // shown yet. The note label exists but must be hidden.
        QVERIFY(!preview->findChild<QLabel*>(QStringLiteral("notaVistaPrevia"))->isVisibleTo(preview));
        preview->reject();
    }

    // A long PDF is written away from the screen's thread, its pages counted in
    // "Guardando el PDF"; "Cancelar" stops it, and no file is left behind.
    void cancelledPdfLeavesNoFile()
    {
        // guardaPdf returns the save dialog, and accepting it starts the write.
        QWidget screen;
        screen.resize(800, 600);
        screen.show();
        QFileDialog* dialog = export_actions::guardaPdf(
            &screen, longSummary(20000), paper(QPageSize::Letter, QPageLayout::Portrait), QStringLiteral("resumen"));
        const QString target = home_.filePath(QStringLiteral("cancelado.pdf"));
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY((progress = screen.findChild<QProgressDialog*>(QStringLiteral("progresoPdf"))));
        // The progress value can only be seen rising while QTRY spins the event loop, which shows
        // the write does not block the screen's thread.
        QTRY_VERIFY(progress->isVisible() && progress->value() > 0); // the screen's thread is free meanwhile
        QVERIFY2(progress->maximum() > 500, qPrintable(QString::number(progress->maximum())));
        QVERIFY(progress->labelText().startsWith(QStringLiteral("Guardando el PDF: página ")));
        QPushButton* cancelar = progress->findChild<QPushButton*>();
        QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
        QPointer<QProgressDialog> alive(progress);
        // Cancelar must delete the progress dialog.
        QTest::mouseClick(cancelar, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        // The short wait leaves time for any pending work before the folder is listed. No
        // cancelado* file may remain and no error alert may appear.
        QTest::qWait(100);
        QCOMPARE(QDir(home_.path()).entryList({QStringLiteral("cancelado*")}, QDir::Files), QStringList());
        QVERIFY(!screen.findChild<AlertOverlay*>());
    }

    void pdfTargets_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        const int pdf = int(table_file::Format::Pdf), xlsx = int(table_file::Format::Xlsx);
        QTest::newRow("typed .PDF under the excel filter") << "/d/a.PDF" << 0 << "/d/a.PDF" << pdf;
        QTest::newRow("no suffix: the PDF filter") << "/d/a" << 2 << "/d/a.pdf" << pdf;
        QTest::newRow("typed .xlsx under the PDF filter") << "/d/a.xlsx" << 2 << "/d/a.xlsx" << xlsx;
    }
    // A suffix the user typed decides the format over the chosen filter, whatever its case, so
    // "/d/a.PDF" under filter 0 stays as it is. With no suffix, the filter supplies both format
    // and suffix. The format is compared as an int.
    void pdfTargets()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, path);
        QFETCH(int, format);
        const table_file::Target target = table_file::resolve(chosen, table_file::filters()[filter]);
        QCOMPARE(target.path, path);
        QCOMPARE(int(target.format), format);
    }

    void imprimirFitsAt800x600()
    {
        // Both pages are checked at 800x600. processEvents lets the resize's layout settle before
        // any geometry is read.
        for (QWidget* page : {static_cast<QWidget*>(summaryPage()), static_cast<QWidget*>(chartsPage(11))}) {
            page->resize(800, 600);
            QApplication::processEvents();
            if (const QString samples = qEnvironmentVariable("TALVORO_PRINT_SAMPLES"); !samples.isEmpty())
                for (auto* scroll : page->findChildren<QScrollArea*>()) // the whole column, footer included
                    if (scroll->isVisible())
                        scroll->widget()->grab().save(
                            QDir(samples).filePath(page->metaObject()->className() + QStringLiteral("-800.png")));
            QAbstractButton* imprimir = buttonNamed(page, QStringLiteral("Imprimir"));
            QVERIFY(imprimir);
            // mapTo(page, QPoint()) gives the button's top-left corner in page coordinates.
            const QRect own(imprimir->mapTo(page, QPoint()), imprimir->size());
            QVERIFY(own.left() >= 0 && own.right() < page->width()); // the page scrolls, but only down
            // Over no other control or text.
            for (QWidget* other : page->findChildren<QWidget*>()) {
                // Only visible buttons and labels are compared. Imprimir itself and the widgets
                // that contain it are skipped.
                if (other == imprimir || !other->isVisible() || other->isAncestorOf(imprimir)
                    || !(qobject_cast<QAbstractButton*>(other) || qobject_cast<QLabel*>(other)))
                    continue;
                QRect theirs(other->mapTo(page, QPoint()), other->size());
                if (auto* label = qobject_cast<QLabel*>(other)) { // the drawn text, not the label's cell
                    const int width = label->fontMetrics().horizontalAdvance(label->text());
                    // The box is narrowed to the drawn text's width, placed by the label's
                    // alignment. A centred label whose cell spans x 100 to 300 with 60 px of text
                    // counts as x 170 to 229.
                    const int left = label->alignment() & Qt::AlignHCenter ? theirs.center().x() - width / 2
                        : label->alignment() & Qt::AlignRight              ? theirs.right() - width
                                                                           : theirs.left();
                    theirs = QRect(left, theirs.top(), width, theirs.height());
                }
                QVERIFY2(!own.intersects(theirs), qPrintable(other->objectName() + other->accessibleName()));
            }
        }
    }

    // Both pages are destroyed after each test, so the next test builds fresh ones. home_page_
    // points into summary_ and is cleared with it.
    void cleanup()
    {
        charts_.reset();
        summary_.reset();
        home_page_ = nullptr;
    }

private:
    // Starts one HomePage per test, on demand, against the shared backend with kHoy as its today,
    // and remembers it in home_page_.
    HomePage* summaryPage()
    {
        if (!summary_) {
            summary_ = startHome(*backend_, kHoy);
            home_page_ = summary_.get();
        }
        return summary_.get();
    }

    // A charts page with the given number of weeks, its state made at hoy.
    GraficasPage* chartsPage(int weeks, const QDateTime& hoy = QDateTime(QDate(2024, 3, 13), QTime(12, 0)))
    {
        // Reset first, so the old page is gone before the source it was built on is replaced.
        charts_.reset();
        chartsSource_ = std::make_unique<ScriptedSource>();
        charts_ = std::make_unique<GraficasPage>(*chartsSource_,
                                                 ChartsRequest{QStringLiteral("01|02"), QStringLiteral("V1"),
                                                               QStringLiteral("Ana"), QStringLiteral("Venta"),
                                                               QStringLiteral("Centro, Norte")},
                                                 nullptr, hoy);
        charts_->resize(1000, 800);
        charts_->show();
        // The scripted weeks answer the page's request after it is shown. Values follow semanas()
        // above.
        chartsSource_->graficasPedidas.responde(semanas(weeks));
        return charts_.get();
    }

    QString summaryPdf(const QPageLayout& layout)
    {
        return write(summaryPage()->informe(), layout, QStringLiteral("resumen"));
    }

    // The report as a PDF file; kept in $TALVORO_PRINT_SAMPLES when it is set, for a look at the pages.
    QString write(const report::Report& informe, const QPageLayout& layout, const QString& name)
    {
        // report::pdf returns an optional failure message that is empty on success. The lambdas
        // let QVERIFY2 and QVERIFY be used inside a function that returns a QString.
        QByteArray bytes;
        const auto failure = report::pdf(informe, layout, &bytes);
        [&] { QVERIFY2(!failure, qPrintable(failure.value_or(QString()))); }();
        const QString samples = qEnvironmentVariable("TALVORO_PRINT_SAMPLES");
        // The file name joins the given name with the paper key, for example "resumen-A4.pdf", so
        // a later write with the same name and paper overwrites the earlier file.
        const QString path = QDir(samples.isEmpty() ? home_.path() : samples)
                                 .filePath(QStringLiteral("%1-%2.pdf").arg(name, layout.pageSize().key()));
        QFile file(path);
        // The QFile closes at the end of this function, so the bytes are on disk before pdftotext
        // reads the file.
        [&] { QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()); }();
        return path;
    }

    // The save dialog of the export (Ctrl+S) or of the preview's "Guardar como PDF".
    QFileDialog* saveDialog(QWidget* page, bool fromPreview)
    {
        // From the preview, Imprimir is clicked and then the preview's guardarPdf action is
        // triggered, and the dialog is a child of the preview. Otherwise Exportar is clicked and
        // the dialog is a child of the page. Either way it is found by "dialogoGuardar".
        QWidget* owner = page;
        if (fromPreview) {
            QTest::mouseClick(buttonNamed(page, QStringLiteral("Imprimir")), Qt::LeftButton);
            QPrintPreviewDialog* preview = nullptr;
            [&] { QTRY_VERIFY((preview = page->findChild<QPrintPreviewDialog*>())); }();
            preview->findChild<QAction*>(QStringLiteral("guardarPdf"))->trigger();
            owner = preview;
        } else {
            QTest::mouseClick(buttonNamed(page, QStringLiteral("Exportar")), Qt::LeftButton);
        }
        QFileDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = owner->findChild<QFileDialog*>(QStringLiteral("dialogoGuardar")))); }();
        return dialog;
    }

    // Declared first, so it is constructed before every other member and destroyed after them.
    const ScopedTimeZone utc_{QByteArrayLiteral("UTC")};
    // Receives every PDF unless the samples folder is set, and is deleted with the test object.
    QTemporaryDir home_;
    std::unique_ptr<ScriptedBackend> backend_;
    std::unique_ptr<HomePage> summary_;
    std::unique_ptr<ScriptedSource> chartsSource_;
    std::unique_ptr<GraficasPage> charts_;
    // Non-owning alias of summary_, set in summaryPage and cleared in cleanup.
    HomePage* home_page_ = nullptr;
};

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order. The moc
// include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(PrintTest)
#include "tst_print.moc"
