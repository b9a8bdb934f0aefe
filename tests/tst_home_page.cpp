// The home screen driven through its real widgets against a scripted backend
// (fixed answers, recorded requests), and once from start-up to a filled table
// over HTTPS against the demo backend.
#include "backend/database_connect.h"
#include "base/preferences.h"
#include "base/theme.h"
#include "export/export_table.h"
#include "export/table_file.h"
#include "screens/home/branch_dropdown.h"
#include "screens/home/date_picker_dialog.h"
#include "screens/home/filter_box.h"
#include "screens/home/home_page.h"
#include "screens/home/logic/comparison.h"
#include "screens/home/summary_table.h"
#include "support/demo_server.h"
#include "support/scripted_backend.h"
#include "support/screen_fixtures.h"
#include "widgets/alert_overlay.h"
#include "widgets/circular_progress.h"
#include "widgets/saved_notice.h"

#include <nlohmann/json.hpp>

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMimeData>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

namespace {

// What a record's cell shows.
QString shown(const SummaryTable* table, int record, int column)
{
    // Reads the display role through the table's own model, so the text is the formatted figure
    // the user sees, such as "1,234,568" for a value of 1234567.5, and not the raw value from the
    // backend.
    return table->model()->index(record, column).data().toString();
}

const QString kPrimaryPath = QStringLiteral("/phpapi/talvoro.php");

// The codes and names carry stray blanks (" 01 ", " Centro ", "03 "). A first run is expected to
// save "01" and show "Centro", so these blanks check that the page trims what the backend sends.
const char* kBranches
    = R"({"sucursales":[{"sucursal":" 01 ","nombre_sucursal":" Centro "},)"
      R"({"sucursal":"02","nombre_sucursal":"Norte"},{"sucursal":"03 ","nombre_sucursal":"Mérida"}]})";
// Two salespeople. The page is expected to list three entries for them, the first carrying "%".
const char* kPeople
    = R"({"vendedores":[{"persona":"V1","nombre_vendedor":"Ana"},{"persona":"V2","nombre_vendedor":"Luis"}]})";

// Builds a summary answer with `rows` records numbered from 1. Record 0 has the padded concept "
// Ventas " and the others are "C1" to "C{rows-1}". Every record carries the same figures, so any
// difference between rows on screen comes from the table's per-row formatting. The traditional
// value is sent as the string "-2.5", to check that strings are parsed too.
std::string summary(int rows)
{
    // ordered_json keeps the keys in insertion order, so the body is built in a fixed order.
    nlohmann::ordered_json ventas = nlohmann::ordered_json::array();
    for (int i = 0; i < rows; ++i)
        ventas.push_back({{"orden", i + 1},
                          {"concepto", i == 0 ? " Ventas " : "C" + std::to_string(i)},
                          {"valor_app", 1234567.5},
                          {"valor_tradicional", "-2.5"},
                          {"valor_total", 1234565},
                          {"porcentaje_app", 45.678},
                          {"porcentaje_tradicional", 45}});
    // For example, summary(3) gives records "Ventas", "C1" and "C2" with "orden" 1, 2 and 3 under
    // a single "ventas" key.
    return nlohmann::ordered_json{{"ventas", ventas}}.dump();
}

// An invalid QVariant removes the key, so the next page starts as on a first run. Otherwise the
// codes are stored as given, in their order.
void saveBranches(const QVariant& codes)
{
    QSettings settings;
    if (codes.isValid())
        settings.setValue(QStringLiteral("sucursalesFiltro"), codes);
    else
        settings.remove(QStringLiteral("sucursalesFiltro"));
    // Both the QSettings file and sharedPreferences() are synced, so the page built next reads
    // what was just written.
    settings.sync();
    sharedPreferences().sync();
}

// Same pattern as saveBranches, for the saved comparison choice.
void saveComparison(const QVariant& choice)
{
    QSettings settings;
    if (choice.isValid())
        settings.setValue(QStringLiteral("comparacion"), choice);
    else
        settings.remove(QStringLiteral("comparacion"));
    settings.sync();
    sharedPreferences().sync();
}

// The shared preferences are synced before a fresh QSettings reads the key, so a choice the page
// stored can be read back here. When the key is absent, this returns an empty string.
QString savedComparison()
{
    sharedPreferences().sync();
    return QSettings().value(QStringLiteral("comparacion")).toString();
}

// The start and end dates of each summary request, "yyyyMMdd-yyyyMMdd".
QStringList summaryPeriods(const QList<nlohmann::json>& requests)
{
    QStringList periods;
    // Only summary requests count. The branch and salesperson combo requests carry no dates and
    // would otherwise add malformed entries.
    for (const auto& request : requests)
        if (field(request, "action") == QLatin1String("consultaVentasX"))
            periods << field(request, "inicio") + u'-' + field(request, "termino");
    return periods;
}

// The branch filter of each summary request.
QStringList summaryBranches(const QList<nlohmann::json>& requests)
{
    QStringList branches;
    // Gives the '|'-joined codes each summary request sent, in request order, so a test can check
    // that a later query used one branch alone.
    for (const auto& request : requests)
        if (field(request, "action") == QLatin1String("consultaVentasX"))
            branches << field(request, "sucursales");
    return branches;
}

QString period(QDate desde, QDate hasta)
{
    // Produces the same "yyyyMMdd-yyyyMMdd" text as summaryPeriods, so expected and sent periods
    // compare as plain strings.
    return desde.toString(QStringLiteral("yyyyMMdd")) + u'-' + hasta.toString(QStringLiteral("yyyyMMdd"));
}

QStringList savedBranches()
{
    // Reads the stored codes directly. This returns an empty list when no branch filter is saved.
    return QSettings().value(QStringLiteral("sucursalesFiltro")).toStringList();
}

} // namespace

// Stands for the desktop's file manager: records the folders it is asked to open.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    // Collects the URLs the page asks the desktop to open. init() clears it before each test.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls the handler by slot name, so this must stay a slot taking a QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Drives a real HomePage, built over a fresh ScriptedBackend per test, through its widgets, keys
// and accessibility tree. It checks both what is shown and which actions reach the backend.
class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registered for the whole run, so "Abrir carpeta" reports to opener_ and no real file
        // manager opens.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener_, "open");
        QVERIFY(home_.isValid());
        usePrivateHome(home_); // exports start in its documents folder
        // Kept so exportStartsInDocumentsTheFirstTime can compare the dialog's first folder
        // against it.
        documents_ = home_.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents_));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Each test starts from the three standard answers and no saved branch or comparison. A test
    // that needs a different answer calls answer() again before start().
    void init()
    {
        opener_.opened.clear();
        backend_ = std::make_unique<ScriptedBackend>();
        backend_->answer("comboSucursales", kBranches);
        backend_->answer("comboVendedoresSucursales", kPeople);
        backend_->answer("consultaVentasX", summary(7));
        saveBranches({});
        saveComparison({});
    }

    // The page goes first because it was built on *backend_. Resetting the backend first would
    // leave the page pointing at a destroyed object.
    void cleanup()
    {
        page_.reset();
        backend_.reset();
    }

    void firstRunChoosesFirstBranch()
    {
        start();
        // Start-up asks in a fixed order: branches, then the salespeople of the chosen branches,
        // then the summary.
        QCOMPARE(backend_->actions(), QStringList({"comboSucursales", "comboVendedoresSucursales", "consultaVentasX"}));
        QVERIFY(page_->state().listaSucursales()[0].seleccionada);
        QVERIFY(!page_->state().listaSucursales()[1].seleccionada);
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Centro"));
        QCOMPARE(savedBranches(), QStringList({"01"}));
        QCOMPARE(page_->state().listaVendedores().size(), 3);
        QCOMPARE(page_->state().listaVendedores()[0].persona.value(), QStringLiteral("%"));
        QCOMPARE(page_->state().listaClientes().size(), 1);
        QCOMPARE(page_->state().listaClientes()[0].cliente.value(), 0);

        const auto summaryRequest = backend_->requests().last();
        QCOMPARE(field(summaryRequest, "sucursales"), QStringLiteral("01"));
        QCOMPARE(field(summaryRequest, "vendedores"), QStringLiteral("%"));
        QCOMPARE(field(summaryRequest, "clientes"), QStringLiteral("%"));
        // The default range ends today and starts seven days earlier, eight days counted
        // inclusively.
        const QDate today = QDate::currentDate();
        QCOMPARE(field(summaryRequest, "inicio"), today.addDays(-7).toString(u"yyyyMMdd"));
        QCOMPARE(field(summaryRequest, "termino"), today.toString(u"yyyyMMdd"));
    }

    void branchTickReloadsAndSaves()
    {
        start();
        // Clears the start-up requests, so the comparisons below see only what the ticks cause.
        backend_->forget();
        BranchDropDown* dropDown = openBranches();
        QListView* list = dropDown->entriesList();
        // Clicks the centre of a row's visual rectangle, as a mouse would, so the view's own click
        // handling toggles the tick.
        const auto tap = [&](int row) {
            const QModelIndex entry = list->model()->index(row, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        };

        tap(1);
        QVERIFY(dropDown->entriesPopup()->isVisible()); // the popup stays open
        QCOMPARE(ticks(list), QList<bool>({true, true, false}));
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Centro, Norte"));
        // Each tick change asks for the salespeople of the new branch set and then the summary.
        // The codes are joined with '|', e.g. "01|02".
        QTRY_COMPARE(backend_->actions(), QStringList({"comboVendedoresSucursales", "consultaVentasX"}));
        QCOMPARE(field(backend_->requests()[0], "sucursales"), QStringLiteral("01|02"));
        QCOMPARE(savedBranches(), QStringList({"01", "02"}));

        tap(2);
        // With all three ticked, the text reads "Todas" rather than listing every name.
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Todas"));
        QCOMPARE(dropDown->text(), QStringLiteral("Todas"));

        // From all three ticked, tap(0) leaves Norte and Mérida, and tap(1) leaves Mérida alone.
        // Then tap(2) would leave nothing, so it is refused and the saved codes stay {"03"}.
        tap(0);
        tap(1);
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Mérida"));
        tap(2); // the last ticked branch: refused
        QCOMPARE(ticks(list), QList<bool>({false, false, true}));
        QCOMPARE(savedBranches(), QStringList({"03"}));
        QVERIFY(dropDown->entriesPopup()->isVisible());
        dropDown->entriesPopup()->close();
    }

    // "Todas" on top and a double click on an entry: one request each, by mouse and by keyboard.
    void branchMenuAllAndAlone()
    {
        start();
        backend_->forget();
        BranchDropDown* dropDown = openBranches();
        QListView* list = dropDown->entriesList();
        QPushButton* all = dropDown->allEntry();
        QCOMPARE(all->text(), QStringLiteral("Todas"));
        QVERIFY(all->geometry().bottom() < list->geometry().top()); // above the entries
        QCOMPARE(list->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Doble clic o Ctrl+Intro: solo esta"));
        // Waits for the salesperson and summary pair a change causes, checks the saved codes, then
        // forgets them so the next step starts from an empty record.
        const auto requestsSettle = [&](const QStringList& ticked) {
            QTRY_COMPARE(backend_->actions(), QStringList({"comboVendedoresSucursales", "consultaVentasX"}));
            QCOMPARE(savedBranches(), ticked);
            backend_->forget();
        };

        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(ticks(list), QList<bool>({true, true, true}));
        QCOMPARE(dropDown->text(), QStringLiteral("Todas"));
        requestsSettle({"01", "02", "03"});

        // A double click on Norte leaves it the only ticked branch.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(ticks(list), QList<bool>({false, true, false}));
        QCOMPARE(dropDown->text(), QStringLiteral("Norte"));
        // The double click's first click is a tap of its own; the last query is for the branch alone.
        QTRY_VERIFY(summaryBranches(backend_->requests()).contains(QStringLiteral("02")));
        QCOMPARE(savedBranches(), QStringList({"02"}));
        backend_->forget();

        // From the keyboard: Ctrl+Return on an entry, Up to "Todas".
        list->setFocus();
        // Ctrl+Return on Mérida, the keyboard form of the double click, ticks it alone.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ticks(list), QList<bool>({false, false, true}));
        requestsSettle({"03"});
        // Three Ups from row 2 pass row 1 and row 0, and the third leaves the list for the "Todas"
        // button above it.
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), all);
        QTest::keyClick(all, Qt::Key_Return);
        QCOMPARE(ticks(list), QList<bool>({true, true, true}));
        requestsSettle({"01", "02", "03"});
        // Down from "Todas" goes back into the list, completing the round trip.
        QTest::keyClick(all, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(dropDown->entriesPopup()->isVisible());
        dropDown->entriesPopup()->close();
    }

    void branchEntriesByKeyboard()
    {
        start();
        BranchDropDown* dropDown = page_->findChild<BranchDropDown*>();
        dropDown->setFocus();
        // Return on the closed drop-down opens the popup and moves focus into the list, on its
        // first row.
        QTest::keyClick(dropDown, Qt::Key_Return);
        QTRY_VERIFY(dropDown->entriesPopup()->isVisible());
        QListView* list = dropDown->entriesList();
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);

        // Down then Space ticks Norte next to the already ticked Centro.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(ticks(list), QList<bool>({true, true, false}));
        // Down then Return ticks Mérida, so all three are ticked and the text becomes "Todas".
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Todas"));
        // Up then Enter unticks Norte, leaving Centro and Mérida.
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(ticks(list), QList<bool>({true, false, true}));
        QVERIFY(dropDown->entriesPopup()->isVisible());

        // Escape closes the popup. The drop-down's own text then lists what stayed ticked.
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!dropDown->entriesPopup()->isVisible());
        QCOMPARE(dropDown->text(), QStringLiteral("Centro, Mérida"));
    }

    void branchEntriesReachScreenReaders()
    {
        start();
        BranchDropDown* dropDown = openBranches();
        // The popup and the list inside it must both carry the accessible name "Sucursales".
        QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(dropDown->entriesPopup());
        QVERIFY(popup);
        QCOMPARE(popup->text(QAccessible::Name), QStringLiteral("Sucursales"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dropDown->entriesList());
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Sucursales"));

        // Searches only the list's subtree, so a name elsewhere on the page cannot match.
        const auto entry = [&](const QString& name) { return findAccessible(list, name); };
        for (const char* name : {"Centro", "Norte", "Mérida"}) {
            QAccessibleInterface* row = entry(QString::fromUtf8(name));
            QVERIFY2(row, name);
            // Each row must report itself as checkable for a reader to announce its tick.
            QVERIFY(row->state().checkable);
        }
        QVERIFY(entry(QStringLiteral("Centro"))->state().checked);
        QVERIFY(!entry(QStringLiteral("Norte"))->state().checked);

        // A tick change reaches the reader's view of the row.
        QTest::keyClick(dropDown->entriesList(), Qt::Key_Down);
        QTest::keyClick(dropDown->entriesList(), Qt::Key_Space);
        QVERIFY(entry(QStringLiteral("Norte"))->state().checked);
        dropDown->entriesPopup()->close();
    }

    void hugeBranchListOpens()
    {
        // A hundred thousand branches check that the popup opens and the keyboard reaches the last
        // entry at this size.
        constexpr int count = 100000;
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"sucursal", std::to_string(i)}, {"nombre_sucursal", "Sucursal " + std::to_string(i)}});
        backend_->answer("comboSucursales", nlohmann::json{{"sucursales", list}}.dump());
        start();
        BranchDropDown* dropDown = openBranches();
        QListView* listView = dropDown->entriesList();
        // Every entry is in the model, not a truncated prefix.
        QCOMPARE(listView->model()->rowCount(), count);
        QTest::keyClick(listView, Qt::Key_End);
        QCOMPARE(listView->currentIndex().row(), count - 1);
        // Space ticks the last entry. The first one is already ticked from the first run, hence
        // the two names in the text.
        QTest::keyClick(listView, Qt::Key_Space);
        QCOMPARE(page_->state().textoSucursales(), QStringLiteral("Sucursal 0, Sucursal 99999"));
        const QModelIndex last = listView->model()->index(count - 1, 0);
        // The view must have scrolled so the last row's centre lies in the visible viewport.
        QVERIFY(listView->viewport()->rect().contains(listView->visualRect(last).center()));
        QCOMPARE(last.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        dropDown->entriesPopup()->close();
    }

    void salespersonChoiceSurvivesBranchChange()
    {
        start();
        // Takes the chosen codes and their shown text as a pair. The summary request must then
        // carry "V2".
        page_->state().aplicaVendedores({QStringLiteral("V2"), QStringLiteral("Luis")});
        QTRY_COMPARE(field(backend_->requests().last(), "vendedores"), QStringLiteral("V2"));
        page_->state().cambiaSucursal(1);
        // mid(3) skips the three start-up actions. The salesperson choice asks once, and the
        // branch change asks for the salespeople and then the summary.
        QTRY_COMPARE(backend_->actions().mid(3),
                     QStringList({"consultaVentasX", "comboVendedoresSucursales", "consultaVentasX"}));
        QCOMPARE(field(backend_->requests().last(), "vendedores"), QStringLiteral("V2"));
        // The first FilterBox shows the chosen salesperson in its accessible description.
        QCOMPARE(page_->findChildren<FilterBox*>()[0]->accessibleDescription(), QStringLiteral("Luis"));
        auto* note = page_->findChild<QLabel*>(QStringLiteral("notaVendedores"));
        QTRY_VERIFY(!page_->state().cargandoDatos());
        // The note is read only once loading ends, because it reflects the finished query.
        QVERIFY(!note->isVisible()); // Luis is in the branches

        // Branches without him: the figures are all 0, and the note under the table says why.
        backend_->answer("comboVendedoresSucursales", R"({"vendedores":[{"persona":"V1","nombre_vendedor":"Ana"}]})");
        page_->state().cambiaSucursal(2);
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Los vendedores elegidos no están en las sucursales elegidas."));
        QCOMPARE(field(backend_->requests().last(), "vendedores"), QStringLiteral("V2"));
        const QRect table = page_->findChild<SummaryTable*>()->geometry();
        QVERIFY(note->geometry().top() >= table.bottom()); // under the table
    }

    void datePickCountsOnlyChanges()
    {
        start();
        backend_->forget();
        // The third FilterBox is "Desde", as its accessible name confirms.
        auto* desde = page_->findChildren<FilterBox*>()[2];
        QCOMPARE(desde->accessibleName(), QStringLiteral("Desde"));
        const QDate shown = page_->state().fechaInicio().date();

        // Opens the picker, checks its bounds and starting day, picks `date`, accepts, and waits
        // for the dialog to be destroyed.
        const auto pick = [&](QDate date) {
            QTest::mouseClick(desde, Qt::LeftButton);
            auto* picker = page_->findChild<DatePickerDialog*>();
            QVERIFY(picker);
            QCOMPARE(picker->calendar()->minimumDate(), QDate(1900, 1, 1));
            // "Desde" may not pass the current "Hasta", so the calendar's maximum is that date.
            QCOMPARE(picker->calendar()->maximumDate(), page_->state().fechaTermino().date()); // not past "Hasta"
            QCOMPARE(picker->calendar()->selectedDate(), shown);
            picker->calendar()->setSelectedDate(date);
            picker->accept();
            QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        };
        pick(shown); // the same day, but a local date replaces the UTC one: a change
        QCOMPARE(backend_->actions(), QStringList({"consultaVentasX"}));
        QTRY_VERIFY(!page_->state().cargandoDatos());
        pick(shown);
        // Waits long enough for a stray request to arrive before the count is taken. The second
        // identical pick must add none.
        QTest::qWait(100);
        QCOMPARE(backend_->actions().size(), 1);
    }

    // Day-first forms with '/', '-', '.' or blanks, with or without leading zeros, are accepted.
    // Impossible days, month 13, two-digit years, year-first order, month names and the empty
    // string give an invalid QDate.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dd/MM/yyyy") << "07/01/2023" << QDate(2023, 1, 7);
        QTest::newRow("without zeros") << "7/1/2023" << QDate(2023, 1, 7);
        QTest::newRow("dashes and blanks") << " 07 - 01 - 2023 " << QDate(2023, 1, 7);
        QTest::newRow("dots, a leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "29/02/2023" << QDate();
        QTest::newRow("month 13") << "01/13/2023" << QDate();
        QTest::newRow("two-digit year") << "07/01/23" << QDate();
        QTest::newRow("year first") << "2023/01/07" << QDate();
        QTest::newRow("letters") << "7 ene 2023" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // parseTyped is static, so the parsing rules are tested without a page.
        QCOMPARE(DatePickerDialog::parseTyped(typed), date);
    }

    // A typed date, Enter applying it; a wrong one is explained and the picker stays.
    // Enter on the calendar's year moves the day to that year and keeps the picker open.
    void datePickerTakesTypedDates()
    {
        start();
        focusPage();
        backend_->forget();
        const QDate hasta = page_->state().fechaTermino().date();
        auto* desdeBox = page_->findChildren<FilterBox*>()[2];
        const auto open = [&] {
            QTest::mouseClick(desdeBox, Qt::LeftButton);
            DatePickerDialog* picker = nullptr;
            // QTRY_VERIFY returns from the function on failure, which only compiles in a void
            // function. The immediately called lambda lets this helper still return the picker.
            [&] { QTRY_VERIFY((picker = page_->findChild<DatePickerDialog*>()) && picker->isVisible()); }();
            return picker;
        };
        DatePickerDialog* picker = open();
        QLineEdit* typed = picker->typedDate();
        QCOMPARE(typed->accessibleName(), QStringLiteral("Fecha"));
        QCOMPARE(typed->text(), page_->state().fechaInicio().date().toString(QStringLiteral("dd/MM/yyyy")));
        auto* error = picker->findChild<QLabel*>(QStringLiteral("errorFecha"));
        // Selects all the text first, so the typed text replaces the field and does not add to it.
        const auto type = [&](const QString& text) {
            typed->setFocus();
            typed->selectAll();
            QTest::keyClicks(typed, text);
            QTest::keyClick(typed, Qt::Key_Return);
        };
        type(QStringLiteral("7 de enero"));
        QVERIFY(picker->isVisible());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Escribe la fecha como dd/mm/aaaa, por ejemplo 07/01/2023."));
        type(QStringLiteral("31/02/2023"));
        QVERIFY(picker->isVisible());
        QCOMPARE(error->text(), QStringLiteral("El 31/02/2023 no existe."));
        // One day after "Hasta" is a valid date but outside the allowed range, which runs from the
        // fixed lower bound up to "Hasta".
        type(hasta.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))); // past "Hasta"
        QVERIFY(picker->isVisible());
        QVERIFY(error->text().startsWith(QStringLiteral("La fecha debe estar entre el 01/01/1900 y el ")));
        // The error is mirrored into the field's accessible description, so a screen reader hears
        // why the entry was refused.
        QCOMPARE(typed->accessibleDescription(), error->text());
        // None of the three refused entries sent a request.
        QCOMPARE(backend_->actions(), QStringList());

        type(QStringLiteral("07/01/2023"));
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        QCOMPARE(page_->state().fechaInicio().date(), QDate(2023, 1, 7));
        // One summary request with the new start and the unchanged end.
        QTRY_COMPARE(summaryPeriods(backend_->requests()), QStringList{period(QDate(2023, 1, 7), hasta)});

        picker = open();
        typed = picker->typedDate();
        // These names are the calendar widget's internal object names for its year button and year
        // spin box.
        auto* yearButton = picker->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* year = picker->calendar()->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
        QVERIFY(yearButton && year);
        QTest::mouseClick(yearButton, Qt::LeftButton);
        QTRY_VERIFY(year->isVisible());
        year->setFocus();
        year->selectAll();
        QTest::keyClicks(year, QStringLiteral("2024"));
        QTest::keyClick(year, Qt::Key_Return);
        QVERIFY(picker->isVisible()); // the year is applied, not the picker
        // Only the year changes: the picker keeps the day and month already chosen and moves them
        // to 2024.
        QCOMPARE(picker->selectedDate(), QDate(2024, 1, 7));
        QCOMPARE(typed->text(), QStringLiteral("07/01/2024"));
        // Focus is wherever the calendar left it after the year edit. Enter there now accepts the
        // picker.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // now Enter chooses the day
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        QCOMPARE(page_->state().fechaInicio().date(), QDate(2024, 1, 7));
    }

    void tableShowsPatternsStripesAndButtons()
    {
        start();
        auto* table = page_->findChild<SummaryTable*>();
        QVERIFY(table->isVisible());
        const QAbstractItemModel* model = table->model();
        // summary(7) gives seven records.
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("App"));
        // The same record's figures are formatted differently per row. The app value 1234567.5
        // shows as "1,234,568" on row 0, "$ 1,234,568" on row 3 and "1,234,567.5" on row 5. The
        // percentage 45.678 shows as "45.68", and the string "-2.5" as "-3".
        QCOMPARE(shown(table, 0, 1), QStringLiteral("1,234,568"));
        QCOMPARE(shown(table, 0, 2), QStringLiteral("45.68"));
        QCOMPARE(shown(table, 0, 3), QStringLiteral("-3"));
        QCOMPARE(shown(table, 3, 1), QStringLiteral("$ 1,234,568"));
        QCOMPARE(shown(table, 5, 1), QStringLiteral("1,234,567.5"));
        // The concept is shown trimmed of the blanks it arrived with.
        QCOMPARE(shown(table, 0, 0), QStringLiteral("Ventas"));
        // The header on the accent; the band before the sixth record bare; each stripe across its row,
        // the sixth record's darker than the seventh's.
        const QImage image = table->grab().toImage();
        // Cell rectangles are in viewport coordinates and the grabbed image is in table
        // coordinates, so points are shifted by the viewport's position.
        const QPoint origin = table->viewport()->pos();
        const auto pixel = [&](QPoint at) { return QColor(image.pixel(at)); };
        const QHeaderView* header = table->horizontalHeader();
        const QColor accent = QColor::fromRgba(0xB3FDB813); // the light theme's, see-through, over the page
        const QColor under = table->palette().color(QPalette::Window);
        const QColor headerCell = pixel(QPoint(header->sectionViewportPosition(1) + 4, header->height() / 2));
        // Alpha compositing per channel: accent × alpha + background × (1 − alpha). The 0.01
        // tolerance absorbs rounding to 8-bit pixels.
        const auto blend
            = [&](float top, float below) { return top * accent.alphaF() + below * (1 - accent.alphaF()); };
        QVERIFY2(std::abs(headerCell.redF() - blend(accent.redF(), under.redF())) < 0.01
                     && std::abs(headerCell.greenF() - blend(accent.greenF(), under.greenF())) < 0.01
                     && std::abs(headerCell.blueF() - blend(accent.blueF(), under.blueF())) < 0.01,
                 qPrintable(headerCell.name()));
        // The concept column's header cell shows the plain window colour.
        QCOMPARE(pixel(QPoint(header->sectionViewportPosition(0) + 4, header->height() / 2)), under); // no accent
        const QRect sixth = table->celda(5, 0).translated(origin);
        // The sixth record is a 48-pixel row plus the 24-pixel band drawn above it.
        QCOMPARE(sixth.height(), 48 + 24);
        const QRect seventh = table->celda(6, 0).united(table->celda(6, 5)).translated(origin);
        QCOMPARE(seventh.height(), 48);
        // `band` lies 12 pixels into the sixth record's top, inside the band. `stripe` lies near
        // its bottom, inside the row itself.
        const QPoint band(sixth.left() + 2, sixth.top() + 12);
        const QPoint stripe(sixth.left() + 2, sixth.bottom() - 2);
        // The same colour near both ends of the seventh row means its stripe runs across every
        // column.
        QCOMPARE(pixel(QPoint(seventh.right() - 2, seventh.top() + 2)), pixel(seventh.topLeft() + QPoint(2, 2)));
        QVERIFY(pixel(stripe) != pixel(band));
        QVERIFY(pixel(stripe) != pixel(seventh.topLeft() + QPoint(2, 2)));
        // The model exposes the stripe colours as background roles: record 5 takes colorFilaImpar
        // and record 6 colorFilaPar.
        QCOMPARE(model->index(5, 1).data(Qt::BackgroundRole).value<QColor>(), page_->state().colorFilaImpar());
        QCOMPARE(model->index(6, 1).data(Qt::BackgroundRole).value<QColor>(), page_->state().colorFilaPar());
        // Small answers scroll with the page, not inside the table.
        QCOMPARE(table->height(), header->height() + table->verticalHeader()->length());

        // Each record's first cell holds its chart button, named after the concept in its tooltip.
        auto* chart = table->botonGraficas(0);
        QCOMPARE(chart->toolTip(), QStringLiteral("Gráficas de Ventas"));
        QVERIFY(table->celda(0, 0).contains(chart->geometry()));
        QSignalSpy opened(page_.get(), &HomePage::graficasSolicitadas);
        QTest::mouseClick(chart, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        const auto solicitud = opened[0][0].value<ChartsRequest>();
        QCOMPARE(QStringList({solicitud.filtroSucursales, solicitud.filtroVendedores, solicitud.textoVendedores,
                              solicitud.concepto, solicitud.textoSucursales, solicitud.filtroClientes}),
                 QStringList({"01", "%", "Todos", "Ventas", page_->state().textoSucursales(), "%"}));
        // A client filter goes with it, for the charts to say they do not apply it.
        page_->state().aplicaClientes({QStringLiteral("10001|10002"), QStringLiteral("Ana, Luis")});
        // The button is looked up again rather than reused.
        QTest::mouseClick(table->botonGraficas(0), Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1][0].value<ChartsRequest>().filtroClientes, QStringLiteral("10001|10002"));
    }

    // A long concept wraps and its row grows to hold every line of it; short ones keep 48 pixels.
    void longConceptReadsInFull_data()
    {
        // Two widths check that wrapping adapts to the space the concept column gets.
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    void longConceptReadsInFull()
    {
        QFETCH(int, width);
        const QString concepto = QStringLiteral("Venta promedio por cliente nuevo durante la temporada alta");
        // Parsed into ordered_json so only the second record's concept changes and key order is
        // kept.
        nlohmann::ordered_json answer = nlohmann::json::parse(summary(3));
        answer["ventas"][1]["concepto"] = concepto.toStdString();
        backend_->answer("consultaVentasX", answer.dump());
        start();
        page_->resize(width, 700);
        auto* table = page_->findChild<SummaryTable*>();
        // Waits until the concept column is narrower than 30 % of the window, i.e. the layout has
        // settled at the new width.
        QTRY_VERIFY(table->celda(1, 0).width() < width * 0.3);
        QCOMPARE(shown(table, 1, 0), concepto);
        // The text's room: the cell less its margins (6 and 4 pixels) and the 32-pixel button with its gap.
        QFont bold = table->font();
        bold.setPixelSize(16);
        bold.setBold(true);
        // For example, a 200-pixel cell leaves 200 − 6 − 32 − 6 − 6 = 150 pixels for the text.
        const int room = table->celda(1, 0).width() - 6 - 32 - 6 - 6;
        const int lines = QFontMetrics(bold).boundingRect(QRect(0, 0, room, 2000), Qt::TextWordWrap, concepto).height();
        // The row must be at least the wrapped text's height plus 8 pixels of padding.
        QTRY_VERIFY2(table->celda(1, 0).height() >= lines + 8,
                     qPrintable(QStringLiteral("%1 < %2").arg(table->celda(1, 0).height()).arg(lines + 8)));
        QVERIFY(lines > QFontMetrics(bold).height()); // it does wrap
        QCOMPARE(table->celda(0, 0).height(), 48);
        // The grown row still lets the table show all rows without scrolling inside itself.
        QTRY_COMPARE(table->height(), table->horizontalHeader()->height() + table->verticalHeader()->length());
    }

    // A long answer: the table scrolls inside the page, only the rows near sight hold their
    // buttons, and Tab goes on from button to button into the rows below.
    void longAnswerScrollsWithFewButtons()
    {
        // 2000 records make the table taller than the page, so it must scroll within itself.
        backend_->answer("consultaVentasX", summary(2000));
        start();
        auto* table = page_->findChild<SummaryTable*>();
        QCOMPARE(table->model()->rowCount(), 2000);
        QTRY_VERIFY(table->height() <= page_->height());
        // Counts the visible chart buttons found in the viewport, which stands for the rows
        // currently holding real buttons.
        const auto buttons = [table] { // the rows holding real buttons
            int shown = 0;
            for (auto* button : table->viewport()->findChildren<QToolButton*>(QStringLiteral("graficas")))
                shown += button->isVisible();
            return shown;
        };
        // Fewer than 20 of the 2000 rows hold a visible chart button.
        QVERIFY2(buttons() > 0 && buttons() < 20, qPrintable(QString::number(buttons())));
        focusPage();
        table->botonGraficas(0)->setFocus();
        // Each row takes two Tabs: the previous row's breakdown button, then this row's chart
        // button. The table must scroll so the focused button stays inside the viewport.
        for (int row = 1; row <= 40; ++row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the row's breakdown button first
            QCOMPARE(QApplication::focusWidget(), table->botonDesglose(row - 1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QToolButton* button = table->botonGraficas(row);
            QVERIFY2(button && QApplication::focusWidget() == button, qPrintable(QString::number(row)));
            QCOMPARE(button->toolTip(), QStringLiteral("Gráficas de C%1").arg(row));
            QVERIFY(table->viewport()->rect().contains(button->geometry()));
        }
        // Even after tabbing forty rows down, the number of visible buttons stays below 20.
        QVERIFY2(buttons() < 20, qPrintable(QString::number(buttons())));
        QSignalSpy opened(page_.get(), &HomePage::graficasSolicitadas);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(opened.size(), 1);
        // Row 40's concept is "C40", from summary's "C" + index naming.
        QCOMPARE(opened[0][0].value<ChartsRequest>().concepto, QStringLiteral("C40"));
    }

    void consultarKeepsTheTableWhileAsking()
    {
        start();
        backend_->forget();
        // The new answer has two records, so the refreshed table is easy to tell apart from the
        // seven-record one.
        backend_->answer("consultaVentasX", summary(2));
        auto* consultar = page_->findChild<QPushButton*>(QStringLiteral("consultar"));
        QTest::mouseClick(consultar, Qt::LeftButton);
        // Right after the click the page is not in its loading state, so the old figures stay on
        // screen while the query runs.
        QVERIFY(!page_->state().cargandoDatos());
        QTRY_COMPARE(page_->findChild<SummaryTable*>()->model()->rowCount(), 2);
        QCOMPARE(backend_->actions(), QStringList({"consultaVentasX"}));
    }

    // A failed start-up step leaves the message and "Reintentar" (F5 too), which asks again
    // from that step; nothing is asked on its own.
    void failedStartupOffersRetry_data()
    {
        // Each row names the start-up action that fails and whether the retry is by F5 or by
        // button.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("branches, button") << "comboSucursales" << false;
        QTest::newRow("salespeople, F5") << "comboVendedoresSucursales" << true;
    }
    void failedStartupOffersRetry()
    {
        QFETCH(QString, failing);
        QFETCH(bool, byKey);
        // The chosen step answers HTTP 500. failedStart returns the "Error" alert it shows.
        AlertOverlay* alert = failedStart(failing);
        QVERIFY(alert);
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        QVERIFY(alert->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30")));
        // Start-up has not finished, so the stack still shows its first page.
        QVERIFY(page_->state().cargandoInicio());
        QVERIFY(page_->findChild<QStackedWidget*>()->currentIndex() == 0);
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!page_->findChild<AlertOverlay*>());

        auto* message = page_->findChild<QLabel*>(QStringLiteral("mensajeInicio"));
        auto* retry = page_->findChild<QPushButton*>(QStringLiteral("reintentar"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("No se pudo cargar la información."));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), QStringLiteral("Reintentar"));
        QVERIFY(retry->hasFocus()); // the keyboard goes on from "Aceptar"
        for (auto* spinner : page_->findChildren<CircularProgress*>())
            QVERIFY(!spinner->isVisible());
        // Waits long enough for any automatic retry to happen. None must happen.
        QTest::qWait(200);
        const QStringList asked = backend_->actions();
        QCOMPARE(asked.count(failing), 1); // nothing retried on its own

        backend_->forget();
        // Gives the failing step its normal answer, chosen by which step failed.
        backend_->answer(failing.toStdString(), failing == u"comboSucursales" ? kBranches : kPeople);
        if (byKey)
            QTest::keyClick(retry, Qt::Key_F5);
        else
            QTest::mouseClick(retry, Qt::LeftButton);
        // A long timeout, since the whole rest of start-up runs after the retry.
        QTRY_VERIFY_WITH_TIMEOUT(!page_->state().cargandoDatos(), 15000);
        // The retry resumes at the failed step. For the salesperson row, the branches are not
        // asked again.
        QCOMPARE(backend_->actions().first(), failing); // from the step that failed, not from the start
        QCOMPARE(backend_->actions().last(), QStringLiteral("consultaVentasX"));
        QCOMPARE(page_->findChild<QStackedWidget*>()->currentIndex(), 1);
        QCOMPARE(page_->findChild<SummaryTable*>()->model()->rowCount(), 7);
    }

    // F5 over the "Error" of a failed start-up closes it and asks again at once.
    void f5OverTheErrorRetries()
    {
        // Only the branch step fails here.
        AlertOverlay* alert = failedStart(QStringLiteral("comboSucursales"));
        QVERIFY(alert);
        QVERIFY(alert->acceptButton()->hasFocus());
        backend_->forget();
        backend_->answer("comboSucursales", kBranches);
        // F5 goes to the accept button, which has focus inside the alert.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTRY_VERIFY(!page_->findChild<AlertOverlay*>());
        QTRY_VERIFY_WITH_TIMEOUT(!page_->state().cargandoDatos(), 15000);
        // The whole start-up sequence runs again, from the failed branch step.
        QCOMPARE(backend_->actions(), QStringList({"comboSucursales", "comboVendedoresSucursales", "consultaVentasX"}));
    }

    // Each picker offers only the days that keep "Desde" up to "Hasta".
    void datePickersKeepTheRangeInOrder()
    {
        start();
        const QDate desde = page_->state().fechaInicio().date();
        const QDate hasta = page_->state().fechaTermino().date();
        // Opens the FilterBox at index `box` (2 is "Desde", 3 is "Hasta") and returns its picker.
        const auto open = [&](int box) {
            QTest::mouseClick(page_->findChildren<FilterBox*>()[box], Qt::LeftButton);
            auto* picker = page_->findChild<DatePickerDialog*>();
            [&] { QVERIFY(picker && picker->isVisible()); }();
            return picker;
        };
        DatePickerDialog* picker = open(2);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), hasta);
        picker->reject();
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        // The "Hasta" picker runs from the current "Desde" up to a fixed upper bound.
        picker = open(3);
        QCOMPARE(picker->calendar()->minimumDate(), desde);
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        // The picker's own selectedDate() is expected to stay at "Desde" when the calendar is
        // given an earlier day.
        picker->calendar()->setSelectedDate(desde.addDays(-3)); // out of the offered range
        QCOMPARE(picker->selectedDate(), desde);
        picker->reject();
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());

        // Dates that disagree all the same are not sent, and the user reads why.
        backend_->forget();
        // cambiaFecha bypasses the pickers and sets "Hasta" a day before "Desde", which the
        // pickers would not allow.
        page_->state().cambiaFecha(HomeState::Campo::termino, desde.addDays(-1));
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("«Desde» no puede ser posterior a «Hasta»."));
        // This alert is a plain notice, not an "Error", so it lacks the error colour.
        QVERIFY(!alert->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30")));
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(backend_->actions(), QStringList());
        QVERIFY(page_->findChild<SummaryTable*>()->isVisible()); // the figures, not a spinner
    }

    // Under the table: when the figures were answered, and, after a failed query, that they are old.
    void updateNoteUnderTheTable()
    {
        start();
        // Fixes the page's clock at 10:42 today, so the note's time is known in advance.
        page_->state().setReloj([] { return QDateTime(QDate::currentDate(), QTime(10, 42), Qt::LocalTime); });
        page_->state().consultaDatos();
        auto* note = page_->findChild<QLabel*>(QStringLiteral("notaActualizacion"));
        QTRY_COMPARE(note->text(), QStringLiteral("Actualizado a las 10:42"));
        auto* table = page_->findChild<SummaryTable*>();
        QVERIFY(note->isVisible());
        // The vertical distance from the table's bottom edge to the note's top, both in page
        // coordinates.
        const int gap
            = note->mapTo(page_.get(), QPoint()).y() - (table->mapTo(page_.get(), QPoint()).y() + table->height());
        QVERIFY2(gap >= 0 && gap <= 20, qPrintable(QString::number(gap))); // directly under it

        // The summary now fails with HTTP 500 and an empty object.
        backend_->answer("consultaVentasX", "{}", 500);
        QTest::mouseClick(page_->findChild<QPushButton*>(QStringLiteral("consultar")), Qt::LeftButton);
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>()));
        // After the failure, the note keeps the time of the last good answer and says the figures
        // are old.
        QCOMPARE(note->text(), QStringLiteral("No se pudo actualizar; cifras de las 10:42"));
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!page_->findChild<AlertOverlay*>());
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 7); // the old figures stay
        QCOMPARE(shown(table, 0, 0), QStringLiteral("Ventas"));

        // A failed date change: the spinner gives way to the old figures again.
        page_->state().cambiaFecha(HomeState::Campo::inicio, page_->state().fechaInicio().date().addDays(-1));
        QVERIFY(!table->isVisible());
        QTRY_VERIFY(page_->findChild<AlertOverlay*>());
        QVERIFY(table->isVisible());
        QVERIFY(note->isVisible());
        for (auto* spinner : page_->findChildren<CircularProgress*>())
            QVERIFY(!spinner->isVisible());
        QTest::mouseClick(page_->findChild<AlertOverlay*>()->acceptButton(), Qt::LeftButton);
    }

    void emptyBranchListSaysSo()
    {
        backend_->answer("comboSucursales", R"({"sucursales":[]})");
        // The page is built directly: with no branches there is no finished start-up to wait for.
        page_ = std::make_unique<HomePage>(*backend_);
        page_->show();
        auto* message = page_->findChild<QLabel*>(QStringLiteral("mensajeInicio"));
        QTRY_VERIFY(message->isVisible());
        QVERIFY(message->text().contains(QStringLiteral("ninguna sucursal")));
        // With no branches, the page asks nothing further: no salespeople and no summary.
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
        // The page corner is dark, i.e. a dimming layer is drawn over the page behind the picker.
        QVERIFY(QColor(page_->grab().toImage().pixel(4, 4)).value() < 140); // the screen dimmed behind it
        backend_->answer("consultaVentasX", "{}", 500);
        // The failing query is triggered through the state directly, while the picker stays open.
        page_->state().consultaDatos();
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>()));
        QPushButton* accept = alert->acceptButton();
        const QPoint onButton = accept->mapTo(page_.get(), accept->rect().center());
        // Both the page's hit test and the application's hit test at that screen point find the
        // accept button.
        QCOMPARE(page_->childAt(onButton), accept);
        QCOMPARE(QApplication::widgetAt(page_->mapToGlobal(onButton)), accept); // no other window over it
        // No application-modal widget is active, so the alert's button accepts the click.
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
        // The search starts from the page's accessible interface, as a screen reader would.
        QAccessibleInterface* button
            = findAccessible(QAccessible::queryAccessibleInterface(page_.get()), QStringLiteral("Gráficas de Ventas"));
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::PushButton);
        QVERIFY(button->actionInterface());
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy opened(page_.get(), &HomePage::graficasSolicitadas);
        // Pressing through the accessibility action interface must emit the same signal a mouse
        // click does.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].value<ChartsRequest>().concepto, QStringLiteral("Ventas"));
        QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(page_.get()), QStringLiteral("Gráficas de C6")));
        // The figures are there too.
        QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(page_.get()), QStringLiteral("$ 1,234,568")));

        auto* table = page_->findChild<SummaryTable*>();
        // Return, Enter and Space each press row 1's button once: three more signals, four in all.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(table->botonGraficas(1), key);
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[3][0].value<ChartsRequest>().concepto, QStringLiteral("C1"));
    }

    void keyboardReachesEveryControl()
    {
        start();
        QWidget* window = page_->window();
        // Both calls make the page's window active, so Tab moves focus between its widgets.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        page_->findChild<BranchDropDown*>()->setFocus();
        QStringList reached;
        // At most 30 Tab steps, stopping early if focus leaves every widget.
        for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
            // An empty name is recorded for a widget without an accessible interface, so indexOf
            // positions stay in Tab order.
            reached << (accessible ? accessible->text(QAccessible::Name) : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const char* name : {"Sucursal", "Vendedor", "Clientes", "Desde", "Hasta", "Gráficas de Ventas",
                                 "Desglose de Ventas", "Gráficas de C6", "Consultar"})
            QVERIFY2(reached.contains(QString::fromUtf8(name)), qPrintable(reached.join(u',')));
        // In the order of the screen: the table's buttons between the dates and "Consultar".
        QVERIFY2(reached.indexOf(QStringLiteral("Hasta")) < reached.indexOf(QStringLiteral("Gráficas de Ventas"))
                     && reached.indexOf(QStringLiteral("Gráficas de C6"))
                         < reached.indexOf(QStringLiteral("Consultar")),
                 qPrintable(reached.join(u',')));

        // The fourth FilterBox is "Hasta". Return on it opens its picker with focus inside.
        auto* hasta = page_->findChildren<FilterBox*>()[3];
        hasta->setFocus();
        QTest::keyClick(hasta, Qt::Key_Return);
        auto* picker = page_->findChild<DatePickerDialog*>();
        QVERIFY(picker);
        QVERIFY(picker->isAncestorOf(QApplication::focusWidget()));
        backend_->forget();
        // F5 is sent inside the picker.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTest::qWait(100);
        QCOMPARE(backend_->actions(), QStringList()); // the screen's shortcuts wait while the picker is open
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!page_->findChild<DatePickerDialog*>());
        QCOMPARE(QApplication::focusWidget(), hasta); // back where the user was
    }

    void exportWritesTheChosenFile_data()
    {
        // byShortcut chooses Ctrl+S over the button. `filter` is the name-filter row picked in the
        // dialog. `typed` is the entered name, and `written` is the file expected on disk.
        QTest::addColumn<bool>("byShortcut");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("button, excel filter") << false << 0 << "uno"
                                              << "uno.xlsx";
        QTest::newRow("Ctrl+S, csv filter") << true << 1 << "dos"
                                            << "dos.csv";
        // A typed extension decides the format even under the excel filter: "tres.csv" is written
        // as CSV.
        QTest::newRow("typed .csv under the excel filter") << true << 0 << "tres.csv"
                                                           << "tres.csv";
        QTest::newRow("typed .html under the excel filter") << true << 0 << "cuatro.html"
                                                            << "cuatro.html";
        QTest::newRow("typed .tsv under the excel filter") << false << 0 << "cinco.tsv"
                                                           << "cinco.tsv";
    }
    void exportWritesTheChosenFile()
    {
        QFETCH(bool, byShortcut);
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        start();
        auto* boton = page_->findChild<QPushButton*>(QStringLiteral("exportar"));
        QCOMPARE(boton->accessibleName(), QStringLiteral("Exportar"));
        QCOMPARE(boton->toolTip(), QStringLiteral("Exportar (Ctrl+S)"));
        // The page's own save dialog, non-native so its widgets can be driven.
        QFileDialog* dialog = openExport(byShortcut);
        QVERIFY(dialog);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), table_file::filters());
        // The suggested name ends in today's ISO date and ".xlsx".
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Talvoro resumen %1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate)));

        const QString folder = home_.filePath(QStringLiteral("salida"));
        QDir().mkpath(folder);
        // A full path, so the file goes to the test's own folder.
        dialog->selectFile(QDir(folder).filePath(typed));
        if (filter == 1) { // the user picks the second type in the dialog's list
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // One Down in the file-type combo picks the second filter, CSV, whose extension is
            // then added to "dos".
            QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(dialog->selectedNameFilter(), table_file::filters()[1]);
        }
        static_cast<QDialog*>(dialog)->accept(); // what the dialog's "Guardar" does
        const QString path = QDir(folder).filePath(written);
        QTRY_VERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // CSV holds the raw values (1234567.5, 45.678, -2.5), while the TSV row below holds the
        // formatted ones ("1,234,568", "45.68", "-3").
        if (written.endsWith(QLatin1String(".csv"))) {
            // The first three bytes are dropped before decoding, and lines end in CRLF.
            const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
            QCOMPARE(lines[0], QStringLiteral("Concepto,App,% App,Tradicional,% Tradicional,Total"));
            QCOMPARE(lines[1], QStringLiteral("Ventas,1234567.5,45.678,-2.5,45,1234565"));
            QCOMPARE(lines.size(), 7 + 2); // seven concepts, no separator, a final line end
        } else if (written.endsWith(QLatin1String(".html"))) {
            QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
            QVERIFY(bytes.contains("<td>Ventas</td>"));
        } else if (written.endsWith(QLatin1String(".tsv"))) {
            // The second line of the TSV, i.e. the first record after the header, tab-separated as
            // shown on screen.
            QCOMPARE(QString::fromUtf8(bytes).section(u'\n', 1, 1),
                     QStringLiteral("Ventas\t1,234,568\t45.68\t-3\t45\t1,234,565"));
        } else {
            QVERIFY(bytes.startsWith("PK")); // a zip container; its content is read back in tst_table_export
        }
        // Said briefly, with a way to the folder.
        SavedNotice* notice = nullptr;
        QTRY_VERIFY((notice = page_->findChild<SavedNotice*>()));
        QCOMPARE(notice->texto()->text(), QStringLiteral("Guardado: ") + written);
        QCOMPARE(notice->abrirCarpeta()->text(), QStringLiteral("Abrir carpeta"));
        // The saved notice lies wholly inside the page.
        QVERIFY(page_->rect().contains(QRect(notice->mapTo(page_.get(), QPoint()), notice->size())));
        // Only the CSV-filter row clicks "Abrir carpeta", which must open the folder the file went
        // to and then close the notice.
        if (filter == 1) {
            QTest::mouseClick(notice->abrirCarpeta(), Qt::LeftButton);
            QCOMPARE(opener_.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
            QTRY_VERIFY(!page_->findChild<SavedNotice*>());
        } else if (byShortcut) {
            // The shortcut rows leave the notice alone. It must vanish within its visible time
            // plus a margin, opening nothing.
            QTRY_VERIFY_WITH_TIMEOUT(!page_->findChild<SavedNotice*>(), SavedNotice::kVisibleMs + 3000); // by itself
            QVERIFY(opener_.opened.isEmpty());
        }
        // The folder is remembered for the next export.
        QCOMPARE(QSettings().value(QStringLiteral("carpetaExportacion")).toString(), folder);
        // A second export must start in the remembered folder.
        dialog = openExport(false);
        QCOMPARE(dialog->directory().absolutePath(), folder);
        dialog->reject();
    }

    // Qt's dialog greys out "Guardar" past the longest name the folder takes; the user reads why.
    void tooLongNameSaysWhy()
    {
        start();
        QFileDialog* dialog = openExport(false);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* reason = dialog->findChild<QLabel*>(QStringLiteral("nombreDemasiadoLargo"));
        QVERIFY(name && reason);
        QVERIFY(!reason->isVisible());
        name->setFocus();
        name->selectAll();
        // 300 letters. The message counts 305, five more than typed, against a limit of 255.
        QTest::keyClicks(name, QString(300, u'a'));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons->button(QDialogButtonBox::Save);
        // The dialog disables "Guardar" for the over-long name, and the label explains why.
        QVERIFY(!save->isEnabled());
        QVERIFY(reason->isVisible());
        QCOMPARE(reason->text(),
                 QStringLiteral("El nombre es demasiado largo: tiene 305 caracteres y en esta carpeta "
                                "caben 255 como máximo."));
        // Ctrl+A selects the whole name, so "corto" replaces it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("corto"));
        QVERIFY(save->isEnabled());
        QVERIFY(!reason->isVisible());
        dialog->reject();
    }

    void exportStartsInDocumentsTheFirstTime()
    {
        // The key is removed from both stores, so neither can supply a remembered folder.
        QSettings().remove(QStringLiteral("carpetaExportacion"));
        sharedPreferences().remove(QStringLiteral("carpetaExportacion"));
        start();
        QFileDialog* dialog = openExport(false);
        // With no remembered folder, the dialog opens in the private home's Documents folder.
        QCOMPARE(dialog->directory().absolutePath(), documents_);
        dialog->reject();
    }

    void failedExportShowsTheReason()
    {
        start();
        QFileDialog* dialog = openExport(true);
        // A path under /proc, where creating a file fails.
        dialog->selectFile(QStringLiteral("/proc/talvoro-resumen.csv")); // no one may add files there
        static_cast<QDialog*>(dialog)->accept();                         // what the dialog's "Guardar" does
        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        QLabel* message = nullptr;
        // The alert's message label is found by its opening words, not by object name.
        for (auto* label : alert->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("No se pudo guardar")))
                message = label;
        QVERIFY(message);
        // The message names the path that failed.
        QVERIFY(message->text().contains(QStringLiteral("/proc/talvoro-resumen.csv")));
        QVERIFY(!QFile::exists(QStringLiteral("/proc/talvoro-resumen.csv")));
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
    }

    void copyAndReloadByKeys()
    {
        start();
        focusPage();
        QGuiApplication::clipboard()->clear();
        // Ctrl+C on the page puts the table on the clipboard as both plain text and HTML.
        QTest::keyClick(page_.get(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasText() && data->hasHtml());
        // The text form is tab-separated rows holding the formatted figures, header first.
        const QStringList lines = data->text().split(u'\n');
        QCOMPARE(lines[0], QStringLiteral("Concepto\tApp\t% App\tTradicional\t% Tradicional\tTotal"));
        QCOMPARE(lines[1], QStringLiteral("Ventas\t1,234,568\t45.68\t-3\t45\t1,234,565"));
        QCOMPARE(lines[4], QStringLiteral("C3\t$ 1,234,568\t45.68\t-$ 3\t45\t$ 1,234,565"));
        QVERIFY(data->html().contains(QStringLiteral("<td>Ventas</td>")));
        // The pasted table says what it shows; the text form stays rows only.
        QVERIFY2(
            data->html().contains(QStringLiteral("<caption style=\"text-align:left\">Sucursal: Centro<br>Vendedor: "
                                                 "Todos<br>Clientes: Todos<br>Desde: ")),
            qPrintable(data->html()));
        QVERIFY(!data->text().contains(QStringLiteral("Sucursal")));

        backend_->forget();
        // F5 repeats only the summary query, not the start-up combos.
        QTest::keyClick(page_.get(), Qt::Key_F5);
        QTRY_COMPARE(backend_->actions(), QStringList({"consultaVentasX"}));
    }

    void exportedFiltersAreTheScreens()
    {
        // The codes are saved in the order "03", "01". The export's branch text follows that
        // order, "Mérida, Centro", not the list's order.
        saveBranches(QStringList{"03", "01"});
        start();
        const ExportTable table = page_->tablaExportable();
        // Five filter entries: index 0 is the branch, 3 and 4 are the dates.
        QCOMPARE(table.about.size(), 5);
        QCOMPARE(table.about[0].first, QStringLiteral("Sucursal"));
        QCOMPARE(table.about[0].second.shown, QStringLiteral("Mérida, Centro"));
        QCOMPARE(table.about[3].first, QStringLiteral("Desde"));
        // The export's dates read exactly as the two date boxes describe them.
        QCOMPARE(table.about[3].second.shown, page_->findChildren<FilterBox*>()[2]->accessibleDescription());
        QCOMPARE(table.about[4].second.shown, page_->findChildren<FilterBox*>()[3]->accessibleDescription());
        QCOMPARE(table.rows.size(), 7);
        // The sixth record's cells carry a spreadsheet number format with two decimals.
        QCOMPARE(table.rows[5][1].sheetFormat, QStringLiteral("#,##0.00")); // the sixth record, after the band
    }

    // At 800 × 700 the whole screen is in sight without scrolling; at 800 × 600
    // the buttons and the notes under the table still are, the table scrolling
    // itself. "Comparar con" shows its whole choice, shortened where narrow,
    // the whole name in its tooltip and for screen readers.
    void screenInSight_data()
    {
        // Six rows: three window sizes, each without and with a saved "anio" comparison.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("comparacion");
        // Only at 800 × 600 is the table expected to scroll inside itself.
        QTest::addColumn<bool>("tableWhole"); // every row without scrolling
        for (const QString& comparacion : {QString(), QStringLiteral("anio")}) {
            const QByteArray name = comparacion.isEmpty() ? "" : " comparing";
            QTest::newRow(("800x600" + name).constData()) << QSize(800, 600) << comparacion << false;
            QTest::newRow(("800x700" + name).constData()) << QSize(800, 700) << comparacion << true;
            QTest::newRow(("1280x900" + name).constData()) << QSize(1280, 900) << comparacion << true;
        }
    }
    void screenInSight()
    {
        QFETCH(QSize, window);
        QFETCH(QString, comparacion);
        QFETCH(bool, tableWhole);
        if (!comparacion.isEmpty())
            saveComparison(comparacion);
        start();
        page_->resize(window);
        // Posted layout requests are delivered before measuring, so geometry reflects the new
        // window size.
        for (QWidget* widget : page_->findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        QApplication::processEvents();
        // These widgets must lie wholly inside the page. The comparison note is added when a
        // comparison is in force.
        QStringList inSight{"consultar", "exportar", "imprimir", "notaActualizacion"};
        if (!comparacion.isEmpty())
            inSight << "notaComparacion";
        for (const QString& name : inSight) {
            auto* widget = page_->findChild<QWidget*>(name);
            QVERIFY2(widget && widget->isVisible(), qPrintable(name));
            const QRect box(widget->mapTo(page_.get(), QPoint()), widget->size());
            QVERIFY2(page_->rect().contains(box), qPrintable(name));
        }
        for (auto* scroll : page_->findChildren<QScrollArea*>())
            if (scroll->isVisible())
                QCOMPARE(scroll->verticalScrollBar()->maximum(), 0); // the page itself never scrolls
        auto* table = page_->findChild<SummaryTable*>();
        QCOMPARE(table->verticalScrollBar()->maximum() == 0, tableWhole);

        // Every entry's text must fit the combo's edit field, measured from the style's
        // sub-control rectangle.
        auto* choice = page_->findChild<QComboBox*>(QStringLiteral("comparacion"));
        QStyleOptionComboBox option;
        option.initFrom(choice);
        const QRect field
            = choice->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choice);
        for (int i = 0; i < choice->count(); ++i)
            QVERIFY2(choice->fontMetrics().horizontalAdvance(choice->itemText(i)) <= field.width(),
                     qPrintable(choice->itemText(i)));
        // The full label of the choice in force, which the combo gives as both accessible
        // description and tooltip.
        const QString whole = HomeState::etiqueta(comparacion.isEmpty() ? HomeState::Comparacion::ninguna
                                                                        : HomeState::Comparacion::anio);
        QCOMPARE(choice->accessibleDescription(), whole);
        QCOMPARE(choice->toolTip(), whole);
        // Entry 2 keeps its full name in its tooltip. Its shown text is shortened at widths of 800
        // pixels or less.
        QCOMPARE(choice->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("Mismo periodo del año anterior"));
        QCOMPARE(choice->itemText(2),
                 window.width() > 800 ? QStringLiteral("Mismo periodo del año anterior")
                                      : QStringLiteral("Año anterior"));
    }

    void exportButtonFitsTheFooter()
    {
        start();
        // At 800 × 600 the footer is at its narrowest.
        page_->resize(800, 600);
        QApplication::processEvents();
        auto* exportar = page_->findChild<QPushButton*>(QStringLiteral("exportar"));
        auto* consultar = page_->findChild<QPushButton*>(QStringLiteral("consultar"));
        const QRect e(exportar->mapTo(page_.get(), QPoint()), exportar->size());
        const QRect c(consultar->mapTo(page_.get(), QPoint()), consultar->size());
        QVERIFY(!e.intersects(c));
        // "Exportar" sits less than 24 pixels to the right of "Consultar".
        QVERIFY(e.left() - c.right() < 24); // beside it
        QVERIFY(e.right() < page_->width());
        QLabel* version = nullptr;
        for (auto* label : page_->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Versión")))
                version = label;
        QCOMPARE(version->text(), QStringLiteral("Versión " TALVORO_VERSION)); // the project's version
        const QRect v(version->mapTo(page_.get(), QPoint()), version->size());
        // The rectangle the version text covers when centred in its label. "Exportar" must not
        // overlap it.
        QVERIFY(!e.intersects(
            QRect(v.topLeft() + QPoint((v.width() - version->fontMetrics().horizontalAdvance(version->text())) / 2, 0),
                  QSize(version->fontMetrics().horizontalAdvance(version->text()), v.height()))));
        // Tab goes from "Consultar" to "Exportar".
        focusPage();
        consultar->setFocus();
        QTest::keyClick(consultar, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), exportar);
    }

    // The saved comparison holds from the first query: a second request for the earlier
    // period, the "Cambio" column, the earlier figures in the tooltips, the dates under the table.
    void savedComparisonFromTheStart()
    {
        // "anterior" is the saved choice, so the comparison applies from the very first query.
        saveComparison(QStringLiteral("anterior"));
        const QDate today = QDate::currentDate();
        // The period before the default eight-day range.
        const auto earlier = comparison::previousPeriod({today.addDays(-7), today});
        // The backend picks this answer by the request's start date: the earlier period gets a
        // one-record answer, "Ventas" only.
        backend_->answerSummary(earlier.desde.toString(QStringLiteral("yyyyMMdd")).toStdString(), summary(1));
        start();
        QCOMPARE(backend_->actions(),
                 QStringList({"comboSucursales", "comboVendedoresSucursales", "consultaVentasX", "consultaVentasX"}));
        // Both summaries go out together, so the periods are sorted before comparing.
        QStringList sent = summaryPeriods(backend_->requests()); // two requests at once, in either order
        sent.sort();
        QCOMPARE(sent, QStringList({period(earlier.desde, earlier.hasta), period(today.addDays(-7), today)}));
        QCOMPARE(page_->findChild<QComboBox*>(QStringLiteral("comparacion"))->currentText(),
                 QStringLiteral("Periodo anterior"));
        auto* table = page_->findChild<SummaryTable*>();
        const QAbstractItemModel* model = table->model();
        QCOMPARE(model->columnCount(), 7);
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Cambio"));
        // "Ventas" has equal figures in both answers, so it shows "=". "C1" exists only in the
        // current answer, so it shows "nuevo".
        QCOMPARE(shown(table, 0, 6), QStringLiteral("="));     // "Ventas" sold the same
        QCOMPARE(shown(table, 1, 6), QStringLiteral("nuevo")); // "C1" is not in the earlier answer
        // Each figure's tooltip, as the mouse finds it.
        const auto tooltip = [table](int row, int column) {
            QHelpEvent help(QEvent::ToolTip, table->celda(row, column).center(), QPoint());
            QCoreApplication::sendEvent(table->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tooltip(0, 1), QStringLiteral("Periodo anterior: 1,234,568\nCambio: sin cambio"));
        // A percentage's change is given in percentage points.
        QCOMPARE(tooltip(0, 2), QStringLiteral("Periodo anterior: 45.68\nCambio: 0.0 pp"));
        auto* note = page_->findChild<QLabel*>(QStringLiteral("notaComparacion"));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().startsWith(QStringLiteral("Comparado con el periodo anterior: del ")));
        // The export is named after both periods, without the day of the export.
        QFileDialog* dialog = openExport(false);
        // With a comparison, the suggested name gives both periods' ISO dates in place of today's.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Talvoro resumen %1 a %2 frente a %3 a %4.xlsx")
                     .arg(today.addDays(-7).toString(Qt::ISODate), today.toString(Qt::ISODate),
                          earlier.desde.toString(Qt::ISODate), earlier.hasta.toString(Qt::ISODate)));
        dialog->reject();
        // Every column fits at 800 pixels: the window does not scroll sideways.
        QVERIFY(table->celda(0, 6).right() < table->viewport()->width());
        QVERIFY(table->mapTo(page_.get(), table->rect().topRight()).x() < page_->width());
    }

    // "Sin comparar" asks what it always asked; the choice is kept in the preference file and
    // changed by keyboard; back to "Sin comparar", the column goes without asking again.
    void comparisonChosenByKeyboard()
    {
        start();
        QCOMPARE(backend_->actions(), QStringList({"comboSucursales", "comboVendedoresSucursales", "consultaVentasX"}));
        auto* table = page_->findChild<SummaryTable*>();
        QCOMPARE(table->model()->columnCount(), 6);
        backend_->forget();
        auto* choice = page_->findChild<QComboBox*>(QStringLiteral("comparacion"));
        focusPage();
        choice->setFocus();
        // The first Down chooses the period before and the second a year earlier. Each choice is
        // applied as it is made.
        QTest::keyClick(choice, Qt::Key_Down);
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->accessibleDescription(), QStringLiteral("Mismo periodo del año anterior"));
        QTRY_COMPARE(table->model()->columnCount(), 7);
        const QDate today = QDate::currentDate();
        // One step per key: the period before, then a year earlier, each with its summary beside it.
        QStringList expected{period(today.addDays(-7), today)};
        const auto before = comparison::previousPeriod({today.addDays(-7), today});
        const auto year = comparison::yearEarlier({today.addDays(-7), today});
        // Four summaries: the current one and the period before for the first key, then the
        // current one and the year earlier for the second. Three distinct periods.
        QTRY_COMPARE(summaryPeriods(backend_->requests()).size(), 4);
        const QStringList sent = summaryPeriods(backend_->requests());
        QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()),
                 (QSet<QString>{expected[0], period(before.desde, before.hasta), period(year.desde, year.hasta)}));
        QCOMPARE(savedComparison(), QStringLiteral("anio"));

        backend_->forget();
        // Home goes back to "Sin comparar". The column and note go at once, and the choice is
        // saved as "ninguna".
        QTest::keyClick(choice, Qt::Key_Home);
        QCOMPARE(choice->currentText(), QStringLiteral("Sin comparar"));
        QCOMPARE(table->model()->columnCount(), 6);
        QCOMPARE(table->model()->rowCount(), 7);
        QVERIFY(!page_->findChild<QLabel*>(QStringLiteral("notaComparacion"))->isVisible());
        QCOMPARE(savedComparison(), QStringLiteral("ninguna"));
        // No request is expected after the wait: dropping the comparison needs no query.
        QTest::qWait(100);
        QVERIFY(backend_->actions().isEmpty());
    }

    // The earlier period's failure is a note under the figures, not a second "Error".
    void failedComparisonIsANote()
    {
        saveComparison(QStringLiteral("anio"));
        const QDate today = QDate::currentDate();
        const auto year = comparison::yearEarlier({today.addDays(-7), today});
        // Only the request whose start is the year-earlier date fails, so the main summary still
        // succeeds.
        backend_->answerSummary(year.desde.toString(QStringLiteral("yyyyMMdd")).toStdString(), "{}", 500);
        start();
        auto* note = page_->findChild<QLabel*>(QStringLiteral("notaComparacion"));
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("No se pudo cargar la comparación"));
        // A short wait gives a stray "Error" alert time to show. None must.
        QTest::qWait(50);
        QVERIFY(!page_->findChild<AlertOverlay*>());
        auto* table = page_->findChild<SummaryTable*>();
        // Without the earlier figures, no "Cambio" column is added.
        QCOMPARE(table->model()->columnCount(), 6);
        QCOMPARE(table->model()->rowCount(), 7);
    }

    // The "Periodo" menu, opened from the keyboard, sets both dates and asks once.
    void periodMenuSetsBothDates()
    {
        start();
        backend_->forget();
        auto* button = page_->findChild<QToolButton*>(QStringLiteral("periodo"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Periodo"));
        focusPage();
        button->setFocus();
        // The menu runs its own loop while open: it is driven from inside it.
        QMenu* menu = button->menu();
        QStringList entries;
        QString chosen;
        // The menu's exec blocks in its own loop, so the checks are queued on a zero timer that
        // runs inside that loop.
        QTimer::singleShot(0, menu, [&] {
            QTRY_VERIFY(menu->isVisible());
            for (QAction* action : menu->actions())
                entries << action->text().section(u'\t', 0, 0);
            // Up from the top wraps round to the last entry.
            QTest::keyClick(menu, Qt::Key_Up); // from the top round to the last entry
            chosen = menu->activeAction() ? menu->activeAction()->text() : QString();
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(entries,
                 QStringList({"Esta semana", "Semana anterior", "Este mes", "Mes anterior", "Año a la fecha",
                              "Últimos 30 días"}));
        QCOMPARE(chosen.section(u'\t', 0, 0), QStringLiteral("Últimos 30 días"));
        const QDate today = QDate::currentDate();
        // "Últimos 30 días" runs from 29 days ago to today, thirty days inclusive. The entry shows
        // that range after a tab.
        const QString dates = comparison::fechas({today.addDays(-29), today});
        QCOMPARE(chosen, QStringLiteral("Últimos 30 días\t") + dates);
        // The tooltip is the same dates text with its first character replaced by 'D'.
        QCOMPARE(menu->actions().last()->toolTip(), u'D' + dates.mid(1));
        QCOMPARE(page_->state().fechaInicio().date(), today.addDays(-29));
        QCOMPARE(page_->state().fechaTermino().date(), today);
        // Choosing sets both dates and starts loading at once. Only one summary with the new
        // period follows.
        QVERIFY(page_->state().cargandoDatos());
        QTRY_VERIFY(!page_->state().cargandoDatos());
        QCOMPARE(summaryPeriods(backend_->requests()), QStringList{period(today.addDays(-29), today)});

        // Opened again, the entry in force is ticked (with any other of the same dates today).
        QStringList tickedNow;
        // On the second opening only the checked entries are read, and Escape closes the menu.
        QTimer::singleShot(0, menu, [&] {
            QTRY_VERIFY(menu->isVisible());
            for (QAction* action : menu->actions())
                if (action->isChecked())
                    tickedNow << action->text().section(u'\t', 0, 0);
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::keyClick(button, Qt::Key_Space);
        // contains, not equality: other entries covering the same dates today may be ticked too.
        QVERIFY(tickedNow.contains(QStringLiteral("Últimos 30 días")));
    }

    void demoBackendFillsTheTable()
    {
        // A local HTTPS server that answers with demo data.
        DemoServer demo;
        QVERIFY(demo.start());
        // The provider is given the demo server's origin for both of its addresses.
        DatabaseProvider provider(demo.origin(), demo.origin());
        start(&provider);
        // At least seven records, and every record becomes a table row.
        QVERIFY(page_->state().listaDatos().size() >= 7);
        QCOMPARE(page_->findChild<SummaryTable*>()->model()->rowCount(), int(page_->state().listaDatos().size()));
        // The provider and server are locals that end with this function, while page_ would live
        // on until cleanup(), so the page is destroyed first.
        page_.reset(); // before its source
    }

private:
    // Depth first through the accessibility tree, as a screen reader walks it.
    static QAccessibleInterface* findAccessible(QAccessibleInterface* node, const QString& name, int depth = 0)
    {
        // The depth cap stops the walk on a very deep or looping tree.
        if (!node || depth > 30)
            return nullptr;
        if (node->text(QAccessible::Name) == name)
            return node;
        // Children in order, so the first match in reading order wins.
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* found = findAccessible(node->child(i), name, depth + 1))
                return found;
        return nullptr;
    }

    void focusPage()
    {
        QApplication::setActiveWindow(page_.get());
        // Waits until the window manager reports the page active, so keys reach it.
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
    }

    QFileDialog* openExport(bool byShortcut)
    {
        // The shortcut needs the page active, and the button just needs a click.
        if (byShortcut) {
            focusPage();
            QTest::keyClick(page_.get(), Qt::Key_S, Qt::ControlModifier);
        } else {
            QTest::mouseClick(page_->findChild<QPushButton*>(QStringLiteral("exportar")), Qt::LeftButton);
        }
        QFileDialog* dialog = nullptr;
        // Same void-lambda trick as above: the dialog is found by its object name once it exists.
        [&] { QTRY_VERIFY((dialog = page_->findChild<QFileDialog*>(QStringLiteral("dialogoGuardar")))); }();
        return dialog;
    }

    BranchDropDown* openBranches()
    {
        auto* dropDown = page_->findChild<BranchDropDown*>();
        QTest::mouseClick(dropDown, Qt::LeftButton);
        // Waits for the popup before returning, so callers can use its list at once.
        [&] { QTRY_VERIFY(dropDown->entriesPopup()->isVisible()); }();
        return dropDown;
    }

    static QList<bool> ticks(const QListView* list)
    {
        QList<bool> ticked;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            ticked << (list->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
        return ticked;
    }

    // A page whose start-up step "failing" answers 500: its "Error" alert, or null when none shows.
    AlertOverlay* failedStart(const QString& failing)
    {
        // This step answers HTTP 500 with an empty object, and every other step keeps init()'s
        // answers.
        backend_->answer(failing.toStdString(), "{}", 500);
        page_ = std::make_unique<HomePage>(*backend_);
        // A fixed size and focus, so alert positions and keyboard tests behave the same in every
        // row.
        page_->resize(800, 700);
        page_->show();
        focusPage();
        AlertOverlay* alert = nullptr;
        [&] { QTRY_VERIFY((alert = page_->findChild<AlertOverlay*>())); }();
        return alert;
    }

    void start(DataSource* fuente = nullptr)
    {
        // Without a source, the test's scripted backend is used. The demo test passes its provider
        // instead.
        page_ = startHome(fuente ? *fuente : *backend_);
        QVERIFY(page_);
    }

    // A private home for the run: settings, Documents and export folders go under it.
    QTemporaryDir home_;
    QString documents_;
    FolderOpener opener_;
    // Replaced in init() and reset in cleanup(), after the page that uses it.
    std::unique_ptr<ScriptedBackend> backend_;
    // Null before start(). failedStart and emptyBranchListSaysSo build it directly.
    std::unique_ptr<HomePage> page_;
};

// Creates the application and runs every private slot as a test. A `_data` slot feeds the test of
// the same name.
QTEST_MAIN(HomePageTest)
#include "tst_home_page.moc"
