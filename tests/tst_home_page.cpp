// The home screen driven through its real widgets against a scripted HTTPS
// backend (fixed answers, recorded requests) and the demo backend.
#include "backend/database_connect.h"
#include "components/alert_overlay.h"
#include "components/branch_dropdown.h"
#include "components/circular_progress.h"
#include "components/date_picker_dialog.h"
#include "components/filter_box.h"
#include "components/home_page.h"
#include "components/summary_table.h"
#include "ff/theme.h"
#include "support/demo_server.h"
#include "support/fake_backend.h"
#include "support/private_home.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const QString kPrimaryPath = QStringLiteral("/phpapi/talvoro.php");

const char* kBranches = R"({"sucursales":[{"sucursal":" 01 ","nombre_sucursal":" Centro "},)"
                        R"({"sucursal":"02","nombre_sucursal":"Norte"},{"sucursal":"03 ","nombre_sucursal":"Mérida"}]})";
const char* kPeople = R"({"vendedores":[{"persona":"V1","nombre_vendedor":"Ana"},{"persona":"V2","nombre_vendedor":"Luis"}]})";

std::string summary(int rows)
{
    nlohmann::ordered_json ventas = nlohmann::ordered_json::array();
    for (int i = 0; i < rows; ++i)
        ventas.push_back({{"orden", i + 1},
                          {"concepto", i == 0 ? " Ventas " : "C" + std::to_string(i)},
                          {"valor_app", 1234567.5},
                          {"valor_tradicional", "-2.5"},
                          {"valor_total", 1234565},
                          {"porcentaje_app", 45.678},
                          {"porcentaje_tradicional", 45}});
    return nlohmann::ordered_json{{"ventas", ventas}}.dump();
}

void saveBranches(const QVariant& codes)
{
    QSettings settings;
    if (codes.isValid())
        settings.setValue(QStringLiteral("sucursalesFiltro"), codes);
    else
        settings.remove(QStringLiteral("sucursalesFiltro"));
    settings.sync();
    FFTheme::initialize();
    FFTheme::preferences()->sync();
}

QStringList savedBranches()
{
    return QSettings().value(QStringLiteral("sucursalesFiltro")).toStringList();
}

} // namespace

class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
    }

    void init()
    {
        backend_ = std::make_unique<FakeBackend>();
        backend_->answer("comboSucursales", kBranches);
        backend_->answer("comboVendedoresSucursales", kPeople);
        backend_->answer("consultaVentasX", summary(7));
        DatabaseProvider::setOrigins(backend_->origin(), backend_->origin());
        saveBranches({});
    }

    void cleanup()
    {
        page_.reset();
        backend_.reset();
        DatabaseProvider::setOrigins({}, {});
    }

    void firstRunChoosesFirstBranch()
    {
        start();
        QCOMPARE(backend_->actions(),
                 QStringList({"comboSucursales", "comboVendedoresSucursales", "consultaVentasX"}));
        QVERIFY(page_->listaSucursales[0].seleccionada);
        QVERIFY(!page_->listaSucursales[1].seleccionada);
        QCOMPARE(page_->textoSucursales, QStringLiteral("Centro"));
        QCOMPARE(savedBranches(), QStringList({"01"}));
        QCOMPARE(page_->listaVendedores.size(), 3);
        QCOMPARE(page_->listaVendedores[0].persona.value(), QStringLiteral("%"));
        QCOMPARE(page_->listaClientes.size(), 1);
        QCOMPARE(page_->listaClientes[0].cliente.value(), 0);

        const auto summaryRequest = backend_->requests().last();
        QCOMPARE(field(summaryRequest, "sucursales"), QStringLiteral("01"));
        QCOMPARE(field(summaryRequest, "vendedores"), QStringLiteral("%"));
        QCOMPARE(field(summaryRequest, "clientes"), QStringLiteral("%"));
        const QDate today = QDate::currentDate();
        QCOMPARE(field(summaryRequest, "inicio"), today.addDays(-7).toString(u"yyyyMMdd"));
        QCOMPARE(field(summaryRequest, "termino"), today.toString(u"yyyyMMdd"));
    }

    void savedChoiceIsRestored_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::newRow("blanks on both sides") << QStringList{" 03", "01 "} << "Mérida, Centro" << "01|03";
        QTest::newRow("all, still named") << QStringList{"01", "02", "03"} << "Centro, Norte, Mérida" << "01|02|03";
        QTest::newRow("unknown code skipped") << QStringList{"99", "02"} << "Norte" << "02";
        QTest::newRow("none known: first run") << QStringList{"99"} << "Centro" << "01";
    }
    void savedChoiceIsRestored()
    {
        QFETCH(QStringList, saved);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        saveBranches(saved);
        start();
        QCOMPARE(page_->textoSucursales, text);
        QCOMPARE(page_->sucursalesString(), filter);
        QCOMPARE(field(backend_->requests()[1], "sucursales"), filter);
        QCOMPARE(page_->findChild<BranchDropDown*>()->accessibleDescription(), text);
    }

    void branchTickReloadsAndSaves()
    {
        start();
        backend_->forget();
        auto* dropDown = page_->findChild<BranchDropDown*>();
        QTest::mouseClick(dropDown, Qt::LeftButton);
        QMenu* menu = dropDown->entriesMenu();
        QTRY_VERIFY(menu->isVisible());
        const auto tap = [&](int index) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[index]).center());
        };

        tap(1);
        QVERIFY(menu->isVisible()); // the menu stays open
        QVERIFY(menu->actions()[1]->isChecked());
        QCOMPARE(page_->textoSucursales, QStringLiteral("Centro, Norte"));
        QTRY_COMPARE(backend_->actions(), QStringList({"comboVendedoresSucursales", "consultaVentasX"}));
        QCOMPARE(field(backend_->requests()[0], "sucursales"), QStringLiteral("01|02"));
        QCOMPARE(savedBranches(), QStringList({"01", "02"}));

        tap(2);
        QCOMPARE(page_->textoSucursales, QStringLiteral("Todas"));
        QCOMPARE(dropDown->text(), QStringLiteral("Todas"));

        tap(0);
        tap(1);
        QCOMPARE(page_->textoSucursales, QStringLiteral("Mérida"));
        tap(2); // the last ticked branch: refused
        QVERIFY(page_->listaSucursales[2].seleccionada);
        QVERIFY(menu->actions()[2]->isChecked());
        QCOMPARE(savedBranches(), QStringList({"03"}));
        menu->close();
    }

    void salespersonChoiceSurvivesBranchChange()
    {
        start();
        page_->aplicaVendedores({QStringLiteral("V2"), QStringLiteral("Luis")});
        QTRY_COMPARE(field(backend_->requests().last(), "vendedores"), QStringLiteral("V2"));
        page_->cambiaSucursal(1);
        QTRY_COMPARE(backend_->actions().mid(3), QStringList({"consultaVentasX", "comboVendedoresSucursales", "consultaVentasX"}));
        QCOMPARE(field(backend_->requests().last(), "vendedores"), QStringLiteral("V2"));
        QCOMPARE(page_->findChildren<FilterBox*>()[0]->accessibleDescription(), QStringLiteral("Luis"));
    }

    void clientResultZeroMeansAll()
    {
        start();
        page_->aplicaClientes({QStringLiteral(" 0 "), QStringLiteral("Todos")});
        QTRY_COMPARE(backend_->actions().size(), 4);
        QCOMPARE(field(backend_->requests().last(), "clientes"), QStringLiteral("%"));
        page_->aplicaClientes({QStringLiteral("15|16"), QStringLiteral("Ana; Luis")});
        QTRY_COMPARE(field(backend_->requests().last(), "clientes"), QStringLiteral("15|16"));
    }

    void datePickCountsOnlyChanges()
    {
        start();
        backend_->forget();
        auto* desde = page_->findChildren<FilterBox*>()[2];
        QCOMPARE(desde->accessibleName(), QStringLiteral("Desde"));
        const QDate shown = page_->fechaInicio.date();

        const auto pick = [&](QDate date) {
            QTest::mouseClick(desde, Qt::LeftButton);
            auto* picker = page_->findChild<DatePickerDialog*>();
            QVERIFY(picker);
            QCOMPARE(picker->calendar()->minimumDate(), QDate(1900, 1, 1));
            QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
            QCOMPARE(picker->calendar()->selectedDate(), shown);
            picker->calendar()->setSelectedDate(date);
            picker->accept();
            QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        };
        pick(shown); // the same day, but a local date replaces the UTC one: a change
        QVERIFY(page_->cargandoDatos);
        QTRY_COMPARE(backend_->actions(), QStringList({"consultaVentasX"}));
        QTRY_VERIFY(!page_->cargandoDatos);
        pick(shown);
        QTest::qWait(100);
        QCOMPARE(backend_->actions().size(), 1);
    }

    void tableShowsPatternsStripesAndButtons()
    {
        start();
        auto* table = page_->findChild<SummaryTable*>();
        QVERIFY(table->isVisible());
        QCOMPARE(table->rowCount(), 9);
        QCOMPARE(table->texto(0, 1), QStringLiteral("App"));
        QCOMPARE(table->fondo(0, 1), FFTheme::of(page_.get())->primaryColor);
        QCOMPARE(table->texto(1, 1), QStringLiteral("1,234,568"));
        QCOMPARE(table->texto(1, 2), QStringLiteral("45.68"));
        QCOMPARE(table->texto(1, 3), QStringLiteral("-3"));
        QCOMPARE(table->texto(4, 1), QStringLiteral("$ 1,234,568"));
        QCOMPARE(table->texto(6, 1), QString()); // the separator
        QCOMPARE(table->celda(6, 1).height(), 24);
        QCOMPARE(table->texto(7, 1), QStringLiteral("1,234,567.5"));
        QCOMPARE(table->fondo(7, 1), page_->colorFilaImpar);
        QCOMPARE(table->fondo(8, 1), page_->colorFilaPar);
        QCOMPARE(table->texto(1, 0), QStringLiteral("Ventas"));
        // The stripe is painted across the whole row.
        const QImage shown = table->grab().toImage();
        const QRect row8 = table->celda(8, 0).united(table->celda(8, 5));
        const QRect band = table->celda(6, 0);
        QCOMPARE(shown.pixel(row8.right() - 2, row8.top() + 2), shown.pixel(row8.left() + 2, row8.top() + 2));
        QVERIFY(shown.pixel(row8.left() + 2, row8.top() + 2) != shown.pixel(band.left() + 2, band.center().y()));

        auto* chart = table->botonGraficas(1);
        QCOMPARE(chart->toolTip(), QStringLiteral("Gráficas de Ventas"));
        QSignalSpy opened(page_.get(), &HomePage::graficasSolicitadas);
        QTest::mouseClick(chart, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], QVariantList({"01", "%", "Todos", "Ventas"}));
    }

    // A long concept wraps and its row grows: every line of it lies inside its row.
    void longConceptReadsInFull_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    void longConceptReadsInFull()
    {
        QFETCH(int, width);
        const QString concepto = QStringLiteral("Venta promedio por cliente nuevo durante la temporada alta");
        nlohmann::ordered_json answer = nlohmann::json::parse(summary(3));
        answer["ventas"][1]["concepto"] = concepto.toStdString();
        backend_->answer("consultaVentasX", answer.dump());
        start();
        page_->resize(width, 700);
        auto* table = page_->findChild<SummaryTable*>();
        QTRY_VERIFY(table->celda(2, 0).width() < width * 0.3);
        auto* label = table->botonGraficas(2)->parentWidget()->findChild<QLabel*>();
        QCOMPARE(label->text(), concepto);
        const QRect shown(label->mapTo(table, QPoint(0, 0)), label->size());
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        QVERIFY2(table->celda(2, 0).contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 not in %5,%6 %7x%8").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).arg(table->celda(2, 0).x()).arg(table->celda(2, 0).y()).arg(table->celda(2, 0).width()).arg(table->celda(2, 0).height())));
        QVERIFY(table->celda(2, 0).height() >= 48);
        QVERIFY(table->height() >= table->celda(table->rowCount() - 1, 0).bottom());
        QCOMPARE(table->celda(1, 0).height(), 48); // short concepts keep the usual height
    }

    void consultarKeepsTheTableWhileAsking()
    {
        start();
        backend_->forget();
        backend_->answer("consultaVentasX", summary(2));
        auto* consultar = page_->findChild<QPushButton*>(QStringLiteral("consultar"));
        QTest::mouseClick(consultar, Qt::LeftButton);
        QVERIFY(!page_->cargandoDatos);
        QTRY_COMPARE(page_->findChild<SummaryTable*>()->rowCount(), 3);
        QCOMPARE(backend_->actions(), QStringList({"consultaVentasX"}));
    }

    void failingRequestShowsErrorAndKeepsSpinner()
    {
        backend_->answer("comboSucursales", "{}", 500);
        page_ = std::make_unique<HomePage>();
        page_->resize(800, 700);
        page_->show();
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        QVERIFY(alert->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30")));
        QVERIFY(page_->cargandoInicio);
        QVERIFY(page_->findChild<QStackedWidget*>()->currentIndex() == 0);
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!page_->findChild<AlertOverlay*>());
        QCOMPARE(backend_->actions(), QStringList({"comboSucursales"})); // nothing retried
    }

    void emptyBranchListSaysSo()
    {
        backend_->answer("comboSucursales", R"({"sucursales":[]})");
        page_ = std::make_unique<HomePage>();
        page_->show();
        auto* message = page_->findChild<QLabel*>(QStringLiteral("mensajeInicio"));
        QTRY_VERIFY(message->isVisible());
        QVERIFY(message->text().contains(QStringLiteral("ninguna sucursal")));
        QCOMPARE(backend_->actions(), QStringList({"comboSucursales"}));
        for (auto* spinner : page_->findChildren<CircularProgress*>())
            QVERIFY(!spinner->isVisible()); // nothing looks as if it were still loading
    }

    // An error that arrives while the date picker is open shows above it and can be closed.
    void errorShowsAboveTheDatePicker()
    {
        start();
        QTest::mouseClick(page_->findChildren<FilterBox*>()[2], Qt::LeftButton);
        auto* picker = page_->findChild<DatePickerDialog*>();
        QVERIFY(picker && picker->isVisible());
        QVERIFY(QColor(page_->grab().toImage().pixel(4, 4)).value() < 140); // the screen dimmed behind it
        backend_->answer("consultaVentasX", "{}", 500);
        page_->consultaDatos();
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>()));
        QPushButton* accept = alert->acceptButton();
        const QPoint onButton = accept->mapTo(page_.get(), accept->rect().center());
        QCOMPARE(page_->childAt(onButton), accept);
        QCOMPARE(QApplication::widgetAt(page_->mapToGlobal(onButton)), accept); // no other window over it
        QVERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(accept, Qt::LeftButton);
        QTRY_VERIFY(!page_->findChild<AlertOverlay*>());
        QVERIFY(picker->isVisible()); // back to the picker, as it was
        QTest::keyClick(picker->calendar(), Qt::Key_Escape);
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
    }

    // Each row's chart button is in the accessibility tree as a push button
    // named by its tooltip, and pressing it there opens the charts.
    void chartButtonsReachScreenReaders()
    {
        start();
        QAccessibleInterface* button = findAccessible(QAccessible::queryAccessibleInterface(page_.get()),
                                                      QStringLiteral("Gráficas de Ventas"));
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::PushButton);
        QVERIFY(button->actionInterface());
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy opened(page_.get(), &HomePage::graficasSolicitadas);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][3].toString(), QStringLiteral("Ventas"));
        QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(page_.get()), QStringLiteral("Gráficas de C6")));
        // The figures are there too.
        QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(page_.get()), QStringLiteral("$ 1,234,568")));

        auto* table = page_->findChild<SummaryTable*>();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(table->botonGraficas(2), key);
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[3][3].toString(), QStringLiteral("C1"));
    }

    void keyboardReachesEveryControl()
    {
        start();
        QWidget* window = page_->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        page_->findChild<BranchDropDown*>()->setFocus();
        QStringList reached;
        for (int i = 0; i < 20 && QApplication::focusWidget(); ++i) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
            reached << (accessible ? accessible->text(QAccessible::Name) : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const char* name : {"Sucursal", "Vendedor", "Clientes", "Desde", "Hasta", "Gráficas de Ventas", "Gráficas de C6", "Consultar"})
            QVERIFY2(reached.contains(QString::fromUtf8(name)), qPrintable(reached.join(u',')));
        // In the order of the screen: the table's buttons between the dates and "Consultar".
        QVERIFY2(reached.indexOf(QStringLiteral("Hasta")) < reached.indexOf(QStringLiteral("Gráficas de Ventas"))
                     && reached.indexOf(QStringLiteral("Gráficas de C6")) < reached.indexOf(QStringLiteral("Consultar")),
                 qPrintable(reached.join(u',')));

        auto* hasta = page_->findChildren<FilterBox*>()[3];
        hasta->setFocus();
        QTest::keyClick(hasta, Qt::Key_Return);
        auto* picker = page_->findChild<DatePickerDialog*>();
        QVERIFY(picker);
        QVERIFY(picker->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        QCOMPARE(QApplication::focusWidget(), hasta); // back where the user was
    }

    void demoBackendFillsTheTable()
    {
        DemoServer demo;
        QVERIFY(demo.start());
        DatabaseProvider::setOrigins(demo.origin(), demo.origin());
        start();
        QVERIFY(page_->listaDatos.size() >= 7);
        QCOMPARE(page_->findChild<SummaryTable*>()->rowCount(), int(page_->listaDatos.size()) + 2);
    }

private:
    // Depth first through the accessibility tree, as a screen reader walks it.
    static QAccessibleInterface* findAccessible(QAccessibleInterface* node, const QString& name, int depth = 0)
    {
        if (!node || depth > 30)
            return nullptr;
        if (node->text(QAccessible::Name) == name)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* found = findAccessible(node->child(i), name, depth + 1))
                return found;
        return nullptr;
    }

    void start()
    {
        page_ = std::make_unique<HomePage>();
        page_->resize(800, 700);
        page_->show();
        QTRY_VERIFY_WITH_TIMEOUT(!page_->cargandoDatos, 15000);
    }

    QTemporaryDir home_;
    std::unique_ptr<FakeBackend> backend_;
    std::unique_ptr<HomePage> page_;
};

QTEST_MAIN(HomePageTest)
#include "tst_home_page.moc"
