// The screens as a screen reader meets them: the accessibility tree walked
// through Qt's accessibility API, screen by screen, with the home screen
// against a scripted backend. Roles, names, the summary's table
// structure, the alerts, and a name on every control. (The offscreen
// platform has no accessibility bridge, so QAccessible is never active here
// and no events are sent; what readers are told is checked, not when.)
#include "records/charts_request.h"
#include "base/preferences.h"
#include "screens/home/branch_dropdown.h"
#include "screens/home/date_picker_dialog.h"
#include "screens/home/filter_box.h"
#include "screens/home/home_page.h"
#include "screens/home/logic/home_state.h"
#include "screens/home/summary_table.h"
#include "support/scripted_backend.h"
#include "support/screen_fixtures.h"
#include "widgets/alert_overlay.h"
#include "widgets/herramientas.h"

#include <nlohmann/json.hpp>

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Three branches. The first name has spaces around it, so the names read out show the trimming.
// "Mérida" checks text that is not ASCII.
const char* kBranches = R"({"sucursales":[{"sucursal":"01","nombre_sucursal":" Centro "},)"
                        R"({"sucursal":"02","nombre_sucursal":"Norte"},{"sucursal":"03","nombre_sucursal":"Mérida"}]})";
const char* kPeople
    = R"({"vendedores":[{"persona":"V1","nombre_vendedor":"Ana"},{"persona":"V2","nombre_vendedor":"Luis"}]})";

// Seven records: whole numbers, then "$ ", then decimals after the separator band.
std::string summary()
{
    // Every record has the same figures, so only a row's position changes how its cells look.
    // valor_tradicional comes as the text "-2.5".
    nlohmann::ordered_json ventas = nlohmann::ordered_json::array();
    for (int i = 0; i < 7; ++i)
        ventas.push_back({{"orden", i + 1},
                          {"concepto", i == 0 ? " Venta " : "C" + std::to_string(i)},
                          {"valor_app", 1234567.5},
                          {"valor_tradicional", "-2.5"},
                          {"valor_total", 1234565},
                          {"porcentaje_app", 45.678},
                          {"porcentaje_tradicional", 45}});
    // ordered_json keeps the members in the order written.
    return nlohmann::ordered_json{{"ventas", ventas}}.dump();
}

// Depth first, as a screen reader walks the tree, every node under root.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0)
{
    // Null children are skipped, and the walk goes no deeper than 40 levels.
    if (!node || depth > 40)
        return;
    // Each node is visited before its children, which is a screen reader's reading order.
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit, depth + 1);
}

QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    QAccessibleInterface* found = nullptr;
    // The first match in depth-first order wins; the walk still visits the rest of the tree.
    walk(root, [&](QAccessibleInterface* node) {
        if (!found && node->role() == role && node->text(QAccessible::Name) == name)
            found = node;
    });
    return found;
}

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What a user can act on: each needs a name of its own.
bool interactive(QAccessible::Role role)
{
    // ColumnHeader, RowHeader, Table and List are not listed, so they need no name of their own to
    // pass the check.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

// The shown controls under root that have no name, as "role at path".
QStringList unnamedControls(QAccessibleInterface* root)
{
    QStringList unnamed;
    walk(root, [&](QAccessibleInterface* node) {
        // Nodes are skipped when they are not acted on, are hidden, or have a name with text once
        // trimmed. A name made only of spaces counts as no name.
        if (!interactive(node->role()) || node->state().invisible || !node->text(QAccessible::Name).trimmed().isEmpty())
            return;
        QStringList path;
        // The path runs from root down to the node. Each step is the object's class name, or
        // "(item)" when the node has no object.
        for (QAccessibleInterface* at = node; at && at != root; at = at->parent())
            path.prepend(at->object() ? QString::fromLatin1(at->object()->metaObject()->className())
                                      : QStringLiteral("(item)"));
        // The role is printed as its enum number.
        unnamed << QStringLiteral("%1 at %2").arg(int(node->role())).arg(path.join(u'/'));
    });
    return unnamed;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // This is set once before any page is built, so the whole run's preferences and exports
        // stay in the temporary folder.
        usePrivateHome(home_);
    }

    void init()
    {
        // A fresh backend for each test, so recorded requests, holds and answers don't carry over.
        backend_ = std::make_unique<ScriptedBackend>();
        backend_->answer("comboSucursales", kBranches);
        backend_->answer("comboVendedoresSucursales", kPeople);
        backend_->answer("consultaVentasX", summary());
        // The saved branch filter and comparison are removed, so each page starts from the
        // defaults. sync() writes the removal before the page reads it.
        QSettings().remove(QStringLiteral("sucursalesFiltro"));
        sharedPreferences().remove(QStringLiteral("comparacion"));
        sharedPreferences().sync();
    }

    void cleanup()
    {
        // The page goes first, because it refers to the backend.
        page_.reset();
        backend_.reset();
    }

    void homeControlsAreNamed()
    {
        start();
        QCOMPARE(unnamedControls(accessible(page_.get())), QStringList());
    }

    // The records' rows under six column headers, each row headed by its concept.
    void summaryIsATable()
    {
        start();
        QAccessibleInterface* table
            = find(accessible(page_.get()), QAccessible::Table, QStringLiteral("Resumen de ventas"));
        QVERIFY(table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        // Seven rows, one for each record of summary().
        QCOMPARE(cells->rowCount(), 7); // no header row, no separator band
        QCOMPARE(cells->columnCount(), 6);
        const QStringList headers{"Concepto", "App", "% App", "Tradicional", "% Tradicional", "Total"};
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(cells->columnDescription(column), headers[column]);
            // The six column headers are the table's first children, so the cells start at child
            // 6.
            QAccessibleInterface* header = table->child(column);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QCOMPARE(header->text(QAccessible::Name), headers[column]);
        }
        QCOMPARE(cells->rowDescription(0), QStringLiteral("Venta"));
        QCOMPARE(cells->rowDescription(6), QStringLiteral("C6"));

        // In reading order: a row's concept, then its figures.
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 6; ++column) {
                QAccessibleInterface* cell = cells->cellAt(row, column);
                QVERIFY(cell);
                // Row 0, column 0 is child 6, and row 6, column 5 is child 6 × 7 + 5 = 47.
                QCOMPARE(table->indexOfChild(cell), 6 * (row + 1) + column);
                QCOMPARE(table->child(6 * (row + 1) + column), cell);
                QCOMPARE(cell->parent(), table);
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                QVERIFY(place);
                QCOMPARE(place->rowIndex(), row);
                QCOMPARE(place->columnIndex(), column);
                QCOMPARE(place->table(), table);
                // Each cell's column header is the same node that names the column.
                QCOMPARE(place->columnHeaderCells().value(0)->text(QAccessible::Name), headers[column]);
            }
    }

    void summaryCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rowHeader");

        QTest::newRow("concept, trimmed, heading its row") << 0 << 0 << "Venta"
                                                           << "Venta";
        // 1234567.5 rounds to a whole number in this row.
        QTest::newRow("whole number") << 0 << 1 << "1,234,568"
                                      << "Venta";
        // 45.678 is shown with two decimals.
        QTest::newRow("share") << 0 << 2 << "45.68"
                               << "Venta";
        // The text "-2.5" rounds to -3.
        QTest::newRow("negative, halves away from zero") << 2 << 3 << "-3"
                                                         << "C2";
        QTest::newRow("whole share") << 2 << 4 << "45"
                                     << "C2";
        // Rows 3 and 4 carry the "$ " prefix.
        QTest::newRow("money") << 3 << 1 << "$ 1,234,568"
                               << "C3";
        QTest::newRow("total") << 4 << 5 << "$ 1,234,565"
                               << "C4";
        // From row 5 on, the same 1234567.5 keeps its decimal.
        QTest::newRow("after the band: decimals") << 5 << 1 << "1,234,567.5"
                                                  << "C5";
        QTest::newRow("last record's concept") << 6 << 0 << "C6"
                                               << "C6";
    }

    void summaryCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, rowHeader);
        start();
        // Here the table is found by its class, not by its accessible name.
        QAccessibleInterface* table = accessible(page_->findChild<SummaryTable*>());
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), text);
        // Column 0 is the row's header; every other column is a plain cell.
        QCOMPARE(cell->role(), column == 0 ? QAccessible::RowHeader : QAccessible::Cell);
        const QList<QAccessibleInterface*> rowHeaders = cell->tableCellInterface()->rowHeaderCells();
        // Each cell has exactly one row header: its row's concept.
        QCOMPARE(rowHeaders.size(), 1);
        QCOMPARE(rowHeaders[0]->text(QAccessible::Name), rowHeader);
    }

    // "Comparar con" and "Periodo" are named; while comparing, "Cambio" is a column of the
    // table, its arrows read as words, and each figure describes the earlier one.
    void comparisonReachesScreenReaders()
    {
        const QDate today = QDate::currentDate();
        // answerSummary's key makes only the earlier period's request get this body; the current
        // period still gets summary().
        const QDate earlierStart = today.addDays(-15); // the 8 days before the default range
        nlohmann::ordered_json earlier = {{"ventas",
                                           {{{"concepto", "Venta"},
                                             {"valor_app", 1000000},
                                             {"valor_tradicional", 0},
                                             {"valor_total", 1000000},
                                             {"porcentaje_app", 100},
                                             {"porcentaje_tradicional", 0}}}}};
        // The start is written as yyyyMMdd, which is the form reply() matches against "inicio".
        backend_->answerSummary(earlierStart.toString(QStringLiteral("yyyyMMdd")).toStdString(), earlier.dump());
        start();
        QAccessibleInterface* root = accessible(page_.get());
        // Qt names a drop-down by its value on Linux, where the label it is labelled by names it;
        // elsewhere by its own name.
        auto* comboBox = page_->findChild<QComboBox*>(QStringLiteral("comparacion"));
        QCOMPARE(comboBox->accessibleName(), QStringLiteral("Comparar con"));
        QAccessibleInterface* choice = accessible(comboBox);
        QCOMPARE(choice->role(), QAccessible::ComboBox);
        // Before comparing, the value is the default choice.
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("Sin comparar"));
        // Exactly one label points at the drop-down.
        const auto labels = choice->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].first->text(QAccessible::Name), QStringLiteral("Comparar con"));
        QVERIFY(find(root, QAccessible::ButtonMenu, QStringLiteral("Periodo")));

        page_->state().cambiaComparacion(HomeState::Comparacion::anterior);
        // Switching the comparison loads the earlier period, so the test waits for both loads to
        // finish.
        QTRY_VERIFY_WITH_TIMEOUT(!page_->state().cargandoDatos() && !page_->state().cargandoComparacion(), 15000);
        QAccessibleInterface* table = find(root, QAccessible::Table, QStringLiteral("Resumen de ventas"));
        QVERIFY(table && table->tableInterface());
        QAccessibleTableInterface* cells = table->tableInterface();
        // "Cambio" adds a seventh column at index 6.
        QCOMPARE(cells->columnCount(), 7);
        QCOMPARE(cells->columnDescription(6), QStringLiteral("Cambio"));
        QCOMPARE(table->child(6)->text(QAccessible::Name), QStringLiteral("Cambio"));
        // App in row 0 is 1234567.5 now against 1000000 before: 1234567.5 / 1000000 = 1.2345675, a
        // rise of 23.45675 %, shown as 23.5.
        QCOMPARE(cells->cellAt(0, 6)->text(QAccessible::Name), QStringLiteral("sube 23.5 %"));
        // Row 1 ("C1") has no earlier record, so its change is read as "nuevo".
        QCOMPARE(cells->cellAt(1, 6)->text(QAccessible::Name), QStringLiteral("nuevo"));
        // % App in row 0 was 100 before and is 45.678 now. 45.678 − 100 = −54.322, shown as −54.3
        // percentage points.
        QCOMPARE(cells->cellAt(0, 2)->text(QAccessible::Description),
                 QStringLiteral("Periodo anterior: 100\nCambio: -54.3 pp"));
        // Seven headers, then seven cells per row: row 6, column 6 is 7 × (6 + 1) + 6 = 55.
        QCOMPARE(table->indexOfChild(cells->cellAt(6, 6)), 7 * 7 + 6);
        QCOMPARE(unnamedControls(root), QStringList());
    }

    // The chart and breakdown buttons stay push buttons, inside their row's concept cell.
    void chartButtonInItsRow()
    {
        start();
        QAccessibleInterface* table = accessible(page_->findChild<SummaryTable*>());
        QVERIFY(table && table->tableInterface());
        // Row 5 is record "C5".
        QAccessibleInterface* conceptCell = table->tableInterface()->cellAt(5, 0);
        QAccessibleInterface* button = find(conceptCell, QAccessible::PushButton, QStringLiteral("Gráficas de C5"));
        QVERIFY(button);
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy opened(page_.get(), &HomePage::graficasSolicitadas);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 1);
        // Pressing through accessibility emits the same signal a click would, carrying the row's
        // concept.
        QCOMPARE(opened[0][0].value<ChartsRequest>().concepto, QStringLiteral("C5"));

        QAccessibleInterface* desglose = find(conceptCell, QAccessible::PushButton, QStringLiteral("Desglose de C5"));
        QVERIFY(desglose);
        // The breakdown button comes second in the concept cell, after the chart button.
        QCOMPARE(conceptCell->indexOfChild(desglose), 1);
        QSignalSpy desgloses(page_.get(), &HomePage::desgloseSolicitado);
        desglose->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(desgloses.size(), 1);
        QCOMPARE(desgloses[0][0].value<BreakdownRequest>().concepto, QStringLiteral("C5"));
    }

    // The open menu is in the tree, under its drop-down, its entries check
    // boxes that tick through their action.
    void branchMenuEntries()
    {
        start();
        auto* dropDown = page_->findChild<BranchDropDown*>();
        QAccessibleInterface* face = accessible(dropDown);
        QCOMPARE(face->role(), QAccessible::ButtonMenu);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Sucursal"));
        // While closed, the drop-down has no children.
        QCOMPARE(face->childCount(), 0);
        QVERIFY(face->state().collapsed);

        face->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(dropDown->entriesPopup()->isVisible());
        QVERIFY(face->state().expanded);
        // Once open, the popup is its only child.
        QCOMPARE(face->childCount(), 1);
        QAccessibleInterface* menu = face->child(0);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Sucursales"));
        QCOMPARE(menu->parent(), face);
        QCOMPARE(face->indexOfChild(menu), 0);

        // Reached from the screen, as a reader walks it.
        QAccessibleInterface* norte = find(accessible(page_.get()), QAccessible::CheckBox, QStringLiteral("Norte"));
        QVERIFY(norte);
        QAccessibleInterface* list = norte->parent();
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Sucursales"));
        QCOMPARE(list->childCount(), 3);
        QStringList names;
        QList<bool> ticked;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* entry = list->child(i);
            QCOMPARE(entry->role(), QAccessible::CheckBox);
            QCOMPARE(list->indexOfChild(entry), i);
            QVERIFY(entry->state().checkable);
            names << entry->text(QAccessible::Name);
            ticked << bool(entry->state().checked);
        }
        QCOMPARE(names, QStringList({"Centro", "Norte", "Mérida"}));
        // With the saved filter removed in init(), only Centro starts ticked.
        QCOMPARE(ticked, QList<bool>({true, false, false}));

        QVERIFY(norte->actionInterface());
        QCOMPARE(norte->actionInterface()->actionNames(), QStringList({QAccessibleActionInterface::toggleAction()}));
        norte->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(norte->state().checked);
        // The branch text lists the ticked names, joined by ", ".
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Centro, Norte"));
        QVERIFY(dropDown->entriesPopup()->isVisible()); // the menu stays open

        QCOMPARE(unnamedControls(menu), QStringList());
        dropDown->entriesPopup()->close();
        // Once the popup closes, the menu leaves the tree; this can take a turn of the event loop.
        QTRY_COMPARE(face->childCount(), 0);
    }

    void selectionSheets_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("list");

        QTest::newRow("salespeople") << 0 << "Vendedores"
                                     << "Lista de vendedores";
        QTest::newRow("clients") << 1 << "Clientes"
                                 << "Clientes encontrados";
    }

    // A named modal dialog with a named list of check boxes; "Seleccionar"
    // with nothing ticked announces its warning.
    void selectionSheets()
    {
        QFETCH(int, box);
        QFETCH(QString, dialog);
        QFETCH(QString, list);
        start();
        // Index 0 is the salespeople's box and index 1 the clients'; the data rows depend on that
        // order.
        QTest::mouseClick(page_->findChildren<FilterBox*>()[box], Qt::LeftButton);
        QAccessibleInterface* sheet = nullptr;
        // find() runs again on each retry until the dialog appears.
        QTRY_VERIFY((sheet = find(accessible(page_.get()), QAccessible::Dialog, dialog)));
        QVERIFY(sheet->state().modal);
        QAccessibleInterface* entries = find(sheet, QAccessible::List, list);
        QVERIFY(entries);
        QCOMPARE(unnamedControls(sheet), QStringList());

        QVERIFY(find(entries, QAccessible::CheckBox, QStringLiteral("Todos")));
        for (int i = 0; i < entries->childCount(); ++i) {
            QAccessibleInterface* entry = entries->child(i);
            if (entry->role() == QAccessible::PushButton) { // the salespeople's row actions, after the rows
                QVERIFY(entry->text(QAccessible::Name) == u"Ninguno"
                        || entry->text(QAccessible::Name).startsWith(u"Solo este: "));
                continue;
            }
            QCOMPARE(entry->role(), QAccessible::CheckBox);
            if (entry->state().checked)
                entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QVERIFY(!entry->state().checked);
        }

        QAccessibleInterface* seleccionar = find(sheet, QAccessible::PushButton, QStringLiteral("Seleccionar"));
        QVERIFY(seleccionar);
        seleccionar->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        AlertOverlay* warning = nullptr;
        // The warning is a child of the page, found once it appears.
        QTRY_VERIFY((warning = page_->findChild<AlertOverlay*>()));
        QCOMPARE(accessible(warning)->role(), QAccessible::AlertMessage);
        QCOMPARE(accessible(warning)->text(QAccessible::Name), QStringLiteral("Selecciona por lo menos una casilla"));
        // Dismissing it keeps it from lingering over the page.
        warning->acceptButton()->click();
    }

    void messageIsAnAlert_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("destructive");

        QTest::newRow("error") << "Error de conexión"
                               << "Error" << true;
        // An empty message leaves the alert with its title alone.
        QTest::newRow("title alone") << ""
                                     << "Selecciona por lo menos una casilla" << false;
    }

    // An alert, which readers announce when it appears: named by its title,
    // the message its description, and the focus on "Aceptar".
    void messageIsAnAlert()
    {
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(bool, destructive);
        QWidget window;
        window.resize(800, 700);
        window.show();
        // The window must be active for focus to reach the alert's button.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        AlertOverlay* alert = Herramientas::mensaje(message, title, destructive, &window);
        QAccessibleInterface* node = find(accessible(&window), QAccessible::AlertMessage, title);
        QVERIFY(node);
        QCOMPARE(node->object(), alert);
        QCOMPARE(node->text(QAccessible::Description), message);
        QCOMPARE(QApplication::focusWidget(), alert->acceptButton());
        // Tab leaves focus on "Aceptar", so focus stays inside the alert.
        QTest::keyClick(alert->acceptButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), alert->acceptButton());
        QCOMPARE(accessible(QApplication::focusWidget())->text(QAccessible::Name), QStringLiteral("Aceptar"));
        QCOMPARE(unnamedControls(node), QStringList());
    }

    // The picker is a dialog; its month arrows are named and work as buttons.
    void datePicker()
    {
        start();
        QTest::mouseClick(page_->findChildren<FilterBox*>()[2], Qt::LeftButton);
        DatePickerDialog* picker = nullptr;
        QTRY_VERIFY((picker = page_->findChild<DatePickerDialog*>()) && picker->isVisible());
        QAccessibleInterface* dialog
            = find(accessible(page_.get()), QAccessible::Dialog, QStringLiteral("Selecciona una fecha"));
        QVERIFY(dialog);
        QCOMPARE(unnamedControls(dialog), QStringList());
        QCOMPARE(accessible(picker->calendar())->text(QAccessible::Name), QStringLiteral("Calendario"));

        const int month = picker->calendar()->monthShown();
        QAccessibleInterface* next = find(dialog, QAccessible::PushButton, QStringLiteral("Mes siguiente"));
        QAccessibleInterface* previous = find(dialog, QAccessible::PushButton, QStringLiteral("Mes anterior"));
        QVERIFY(next && previous);
        // "Desde" can't pass "Hasta" (today): back one month first, then forward.
        previous->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // (month + 10) % 12 + 1 is the month before. For March, 13 % 12 + 1 = 2; for January, 11 %
        // 12 + 1 = 12.
        QCOMPARE(picker->calendar()->monthShown(), (month + 10) % 12 + 1);
        next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(picker->calendar()->monthShown(), month);
        // Rejecting closes the picker without changing the range.
        picker->reject();
    }

private:
    void start()
    {
        // startHome() gives null when the figures don't arrive within 15 s, and QVERIFY then fails
        // the test.
        page_ = startHome(*backend_);
        QVERIFY(page_);
    }

    // One temporary folder serves the whole run and is removed when the test object goes.
    QTemporaryDir home_;
    std::unique_ptr<ScriptedBackend> backend_;
    std::unique_ptr<HomePage> page_;
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
