// The client and salesperson selection dialogs in their bottom sheet, driven
// through their real widgets against a scripted backend (one search against
// the demo backend), alone over a plain window and from the home screen.
#include "backend/database_connect.h"
#include "base/theme.h"
#include "screens/home/bottom_sheet.h"
#include "screens/home/filter_box.h"
#include "screens/home/home_page.h"
#include "screens/selection/check_list_view.h"
#include "screens/selection/logic/vendedores_list_model.h"
#include "screens/selection/search_field.h"
#include "screens/selection/selecciona_cliente.h"
#include "screens/selection/selecciona_vendedor.h"
#include "support/arrival_orders.h"
#include "support/captured_output.h"
#include "support/demo_server.h"
#include "support/scripted_backend.h"
#include "support/screen_fixtures.h"
#include "support/scripted_source.h"
#include "widgets/alert_overlay.h"

#include <nlohmann/json.hpp>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <condition_variable>

namespace {

const QString kPrimaryPath = QStringLiteral("/phpapi/talvoro.php");

// Builds an answer shaped as the client search returns it, with nombre_comercial always null.
// ordered_json keeps the members in the order written, and no rows gives {"clientes":[]}.
std::string clientesJson(const QList<std::pair<int, std::string>>& rows)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [code, name] : rows)
        list.push_back({{"cliente", code}, {"nombre_cliente", name}, {"nombre_comercial", nullptr}});
    return nlohmann::ordered_json{{"clientes", list}}.dump();
}

// Three clients whose names carry stray blanks; init answers "%acme%" with them, and the expected
// results show those names trimmed ("ACME, GAMMA").
const std::string kAcme = clientesJson({{1043, "ACME  "}, {2001, "BETA"}, {3005, " GAMMA "}});

// Lists written as codes, "*" marking a tick: "0* 1043 2001*".
QList<clientes> clientesDe(const QString& text)
{
    static const QHash<qint64, QString> names{{0, "Todos"}, {1043, "ACME  "}, {2001, "BETA"}, {3005, " GAMMA "}};
    QList<clientes> list;
    // Each token is taken by value because remove('*') edits it.
    for (QString token : text.split(u' ', Qt::SkipEmptyParts)) {
        const bool ticked = token.endsWith(u'*');
        const qint64 code = token.remove(u'*').toLongLong();
        // Each entry is built from its code, its name and the tick read from the token.
        list.append(clientes{code, names.value(code), ticked});
    }
    return list;
}

QString escribe(const QList<clientes>& list)
{
    QStringList tokens;
    for (const clientes& c : list)
        tokens << QString::number(c.cliente.value_or(-1)) + (c.seleccionado ? QStringLiteral("*") : QString());
    return tokens.join(u' ');
}

// "%* V1 V2*": "%" is "Todos"; the others carry names with stray blanks.
QList<vendedores> vendedoresDe(const QString& text)
{
    static const QHash<QString, QPair<QString, QString>> people{
        {"%", {"%", "Todos"}}, {"V1", {"V1", "JUAN PEREZ"}}, {"V2", {"V2 ", "ANA "}}, {"V3", {" V3 ", "Luis"}}};
    QList<vendedores> list;
    for (QString token : text.split(u' ', Qt::SkipEmptyParts)) {
        const bool ticked = token.endsWith(u'*');
        const auto person = people.value(token.remove(u'*'));
        // Every entry starts visible, as the search filter has not run.
        list.append(vendedores{person.first, person.second, ticked, true});
    }
    return list;
}

QString escribe(const QList<vendedores>& list)
{
    QStringList tokens;
    for (const vendedores& v : list)
        tokens << v.persona.value_or(QString()).trimmed() + (v.seleccionado ? QStringLiteral("*") : QString());
    return tokens.join(u' ');
}

// Types text key by key, letters beyond ASCII included.
void type(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // ASCII goes through keyClick. Any other letter is sent as a key event with its upper-case
        // code and the letter itself as text, so a line edit receives "ñ" or "é".
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
    }
}

QStringList shownNames(const SelectionDialog* dialog)
{
    QStringList names;
    // The names come from the view's model, so rows hidden by the salesperson search are absent
    // from the list, not blank.
    const QAbstractItemModel* model = dialog->vista()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

} // namespace

class SelectionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The temporary directory must exist before usePrivateHome receives it for the whole test
        // run.
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
    }

    void init()
    {
        // Each test gets a fresh scripted backend with canned answers for branches, salespeople,
        // sales and an empty default client search, plus the kAcme answer for "%acme%".
        backend_ = std::make_unique<ScriptedBackend>();
        backend_->answer("comboSucursales",
                         R"({"sucursales":[{"sucursal":"01","nombre_sucursal":"Centro"},)"
                         R"({"sucursal":"02","nombre_sucursal":"Norte"}]})");
        backend_->answer("comboVendedoresSucursales",
                         R"({"vendedores":[{"persona":"V1","nombre_vendedor":"Ana"},)"
                         R"({"persona":"V2","nombre_vendedor":"Luis"}]})");
        backend_->answer("consultaVentasX", R"({"ventas":[]})");
        backend_->answer("consultaClientesSucursales", clientesJson({}));
        backend_->answerClientes("%acme%", kAcme);
        // Removes the saved branch filter so a HomePage built by a test starts from its defaults.
        QSettings().remove(QStringLiteral("sucursalesFiltro"));
        window_ = std::make_unique<QWidget>();
        // The sheet geometry checks depend on this 800×700 size.
        window_->resize(800, 700);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup()
    {
        // The page and window go before the backend, because they and the dialogs were handed
        // *backend_ by reference.
        page_.reset();
        window_.reset();
        backend_.reset();
    }

    void clientTicksAndResult_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QString>("after");
        // A result is two texts: the codes joined by '|' and the trimmed names joined by ", ", in
        // list order.
        QTest::addColumn<QStringList>("result"); // empty: the "nothing ticked" message

        const QStringList todos{"0", "Todos"};
        QTest::newRow("Todos alone") << "0* 1043"
                                     << ""
                                     << "0* 1043" << todos;
        QTest::newRow("client row unticks Todos") << "0* 1043 2001"
                                                  << "r1"
                                                  << "0 1043* 2001" << QStringList{"1043", "ACME"};
        QTest::newRow("second tap leaves none") << "0* 1043 2001"
                                                << "r1 r1"
                                                << "0 1043 2001" << QStringList{};
        QTest::newRow("Todos row clears clients") << "0 1043* 2001*"
                                                  << "r0"
                                                  << "0*" << todos;
        QTest::newRow("Todos row never unticks") << "0* 1043"
                                                 << "r0"
                                                 << "0*" << todos;
        QTest::newRow("names trimmed, list order") << "0 1043 2001 3005"
                                                   << "r3 r1"
                                                   << "0 1043* 2001 3005*" << QStringList{"1043|3005", "ACME, GAMMA"};
        QTest::newRow("check box keeps Todos") << "0* 1043 2001"
                                               << "c1"
                                               << "0* 1043* 2001" << QStringList{"0|1043", "Todos, ACME"};
        QTest::newRow("check box on Todos keeps clients") << "0 1043*"
                                                          << "c0"
                                                          << "0* 1043*" << QStringList{"0|1043", "Todos, ACME"};
        QTest::newRow("check box unticks Todos") << "0* 1043"
                                                 << "c0"
                                                 << "0 1043" << QStringList{};
        QTest::newRow("keyboard: Space, Return") << "0* 1043 2001"
                                                 << "s2 e1"
                                                 << "0 1043* 2001*" << QStringList{"1043|2001", "ACME, BETA"};
    }
    void clientTicksAndResult()
    {
        QFETCH(QString, entries);
        QFETCH(QString, taps);
        QFETCH(QString, after);
        QFETCH(QStringList, result);
        // The dialog edits lista.items in place, so escribe reads the ticks straight after the
        // taps.
        SharedList<clientes> lista{clientesDe(entries)};
        auto* dialog = new SeleccionaCliente(*backend_, QStringLiteral("01"), lista);
        BottomSheet* sheet = open(dialog);
        drive(dialog, taps);
        QCOMPARE(escribe(lista.items), after);
        // The client dialog hides no entries, so the view shows one row per entry.
        QCOMPARE(dialog->vista()->model()->rowCount(), lista.items.size());
        confirm(sheet, dialog, result);
    }

    void salespersonTicksAndResult_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("result");

        // Salesperson results join names with "; " instead of ", ".
        const QStringList todos{"%", "Todos"};
        QTest::newRow("first opening") << "%* V1* V2* V3*"
                                       << ""
                                       << ""
                                       << "%* V1* V2* V3*" << todos;
        QTest::newRow("untick one, Todos follows") << "%* V1* V2* V3*"
                                                   << ""
                                                   << "r1"
                                                   << "% V1 V2* V3*" << QStringList{"V2|V3", "ANA; Luis"};
        QTest::newRow("all one by one tick Todos") << "% V1 V2 V3"
                                                   << ""
                                                   << "r1 r2 r3"
                                                   << "%* V1* V2* V3*" << todos;
        QTest::newRow("Todos row unticks all") << "%* V1* V2* V3*"
                                               << ""
                                               << "r0"
                                               << "% V1 V2 V3" << QStringList{};
        QTest::newRow("Todos row ticks all") << "% V1 V2*"
                                             << ""
                                             << "r0"
                                             << "%* V1* V2*" << todos;
        QTest::newRow("Todos alone stays ticked") << "%*"
                                                  << ""
                                                  << "r0"
                                                  << "%*" << todos;
        QTest::newRow("Todos by check box wins") << "% V1 V2*"
                                                 << ""
                                                 << "c0"
                                                 << "%* V1 V2*" << todos;
        QTest::newRow("check boxes leave Todos") << "% V1 V2 V3"
                                                 << ""
                                                 << "c1 c2 c3"
                                                 << "% V1* V2* V3*" << QStringList{"V1|V2|V3", "JUAN PEREZ; ANA; Luis"};
        QTest::newRow("hidden ticks count") << "% V1* V2 V3"
                                            << "ana"
                                            << "r0"
                                            << "% V1* V2* V3" << QStringList{"V1|V2", "JUAN PEREZ; ANA"};
        QTest::newRow("count rule sees hidden") << "% V1* V2 V3*"
                                                << "ana"
                                                << "r0"
                                                << "%* V1* V2* V3*" << todos;
        QTest::newRow("keyboard: Space, Return") << "% V1 V2 V3"
                                                 << ""
                                                 << "s1 e3"
                                                 << "% V1* V2 V3*" << QStringList{"V1|V3", "JUAN PEREZ; Luis"};
        // One salesperson in one step: "Solo este" on the current row, or a double click.
        QTest::newRow("Solo este after a search") << "%* V1* V2* V3*"
                                                  << "juan"
                                                  << "o0"
                                                  << "% V1* V2 V3" << QStringList{"V1", "JUAN PEREZ"};
        QTest::newRow("Solo este after unticking the row") << "%* V1* V2* V3*"
                                                           << "juan"
                                                           << "r0 o0"
                                                           << "% V1* V2 V3" << QStringList{"V1", "JUAN PEREZ"};
        QTest::newRow("double click") << "%* V1* V2* V3*"
                                      << ""
                                      << "d2"
                                      << "% V1 V2* V3" << QStringList{"V2", "ANA"};
        QTest::newRow("double click on Todos") << "% V1 V2*"
                                               << ""
                                               << "d0"
                                               << "%* V1* V2*" << todos;
        QTest::newRow("Ninguno") << "%* V1* V2* V3*"
                                 << ""
                                 << "n0"
                                 << "% V1 V2 V3" << QStringList{};
        QTest::newRow("Ninguno, then one") << "%* V1* V2* V3*"
                                           << ""
                                           << "n0 r3"
                                           << "% V1 V2 V3*" << QStringList{"V3", "Luis"};
    }
    void salespersonTicksAndResult()
    {
        QFETCH(QString, entries);
        QFETCH(QString, search);
        QFETCH(QString, taps);
        QFETCH(QString, after);
        QFETCH(QStringList, result);
        SharedList<vendedores> lista{vendedoresDe(entries)};
        auto* dialog = new SeleccionaVendedor(lista);
        BottomSheet* sheet = open(dialog);
        type(dialog->campoBusqueda(), search);
        drive(dialog, taps);
        QCOMPARE(escribe(lista.items), after);
        confirm(sheet, dialog, result);
        // Confirming with a result makes every hidden entry visible again.
        if (!result.isEmpty()) // confirming shows everybody again
            QVERIFY(
                std::all_of(lista.items.cbegin(), lista.items.cend(), [](const vendedores& v) { return v.visible; }));
    }

    void salespersonFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Todos", "JUAN PÉREZ", "ana",     "Mariana López", "José",
                              "JOSE",  "Jose",       "STRASSE", "Raúl",          "Ñoño"};
        const QStringList joses{"José", "JOSE", "Jose"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("blanks only") << "   " << all;
        QTest::newRow("any case, Todos hidden") << "ana" << QStringList{"ana", "Mariana López"};
        QTest::newRow("trimmed needle") << "  ANA " << QStringList{"ana", "Mariana López"};
        QTest::newRow("accents ignored") << "jose" << joses;
        QTest::newRow("accented needle") << "josé" << joses;
        QTest::newRow("accent missing, upper case") << "PEREZ" << QStringList{"JUAN PÉREZ"};
        QTest::newRow("accent missing, lower case") << "raul" << QStringList{"Raúl"};
        QTest::newRow("accent on the needle only") << "ána" << QStringList{"ana", "Mariana López"};
        QTest::newRow("tilde") << "nono" << QStringList{"Ñoño"};
        QTest::newRow("full upper-casing") << "straße" << QStringList{"STRASSE"};
        QTest::newRow("accent, other case") << "LÓPEZ" << QStringList{"Mariana López"};
        QTest::newRow("decomposed needle") << QString::fromUtf8("lo\u0301pez") << QStringList{"Mariana López"};
        QTest::newRow("Todos is matched too") << "todo" << QStringList{"Todos"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void salespersonFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        SharedList<vendedores> lista;
        for (const char* name :
             {"Todos", " JUAN PÉREZ", "ana ", "Mariana López", "José", "JOSE", "Jose", "STRASSE", "Raúl", "Ñoño"})
            lista.items.append(vendedores{QStringLiteral("x"), QString::fromUtf8(name), true, true});
        auto* dialog = new SeleccionaVendedor(lista);
        open(dialog);
        type(dialog->campoBusqueda(), typed);
        QCOMPARE(shownNames(dialog), shown);
        // With no salesperson shown ("Todos" aside), the list area says so.
        const bool nobody = std::none_of(shown.cbegin(), shown.cend(), [](const QString& n) { return n != u"Todos"; });
        QCOMPARE(dialog->vista()->aviso()->isVisible(), nobody);
        QCOMPARE(dialog->vista()->aviso()->text(), nobody ? QStringLiteral("Sin resultados") : QString());
        for (const vendedores& v : lista.items) {
            // The visible flag of each entry must follow the shown list, compared on trimmed
            // names.
            QCOMPARE(v.visible, shown.contains(v.nombre_vendedor->trimmed()));
            QVERIFY(v.seleccionado); // the search never changes ticks
        }
        // Rows are laid out back to back: hidden entries leave no gap.
        if (shown.size() > 1) {
            const QAbstractItemModel* model = dialog->vista()->model();
            // A QRect's bottom is inclusive, so adjacent rows meet at bottom + 1.
            QCOMPARE(dialog->vista()->visualRect(model->index(1, 0)).top(),
                     dialog->vista()->visualRect(model->index(0, 0)).bottom() + 1);
        }
    }

    void searchNeedsFourCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("starts");
        // Characters are counted as typed, blanks included: "   " is too short while "    " and "
        // ab" start. The rule gates both Return and the Consultar button.
        QTest::newRow("3 letters, Enter") << "acm" << false << false;
        QTest::newRow("3 letters, button") << "acm" << true << false;
        QTest::newRow("3 spaces") << "   " << false << false;
        QTest::newRow("4 letters, Enter") << "acme" << false << true;
        QTest::newRow("4 letters, button") << "acme" << true << true;
        QTest::newRow("4 spaces") << "    " << true << true;
        QTest::newRow("2 spaces and 2 letters") << "  ab" << false << true;
    }
    void searchNeedsFourCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byButton);
        QFETCH(bool, starts);
        SharedList<clientes> lista{clientesDe("0* 1043")};
        auto* dialog = new SeleccionaCliente(*backend_, QStringLiteral("01|02"), lista);
        open(dialog);
        QVERIFY(dialog->pista()->isVisible());
        type(dialog->campoBusqueda(), typed);
        QCOMPARE(dialog->busquedaHabilitada(), starts);
        // Under the field while the text is short; its room stays, so the list does not jump.
        QCOMPARE(dialog->pista()->isVisible(), !starts);
        QCOMPARE(dialog->pista()->text(), QStringLiteral("Escribe por lo menos 4 letras"));
        QVERIFY(dialog->pista()->sizePolicy().retainSizeWhenHidden());
        if (byButton)
            QTest::mouseClick(dialog->botonConsultar(), Qt::LeftButton);
        else
            QTest::keyClick(dialog->campoBusqueda(), Qt::Key_Return);
        // A search that starts sets cargando at once, before any answer is received.
        QCOMPARE(dialog->cargando(), starts);
        if (!starts) {
            QCOMPARE(escribe(lista.items), QStringLiteral("0* 1043")); // nothing happened
            return;
        }
        QCOMPARE(escribe(lista.items), QStringLiteral("0*")); // cleared before the query
        QTRY_VERIFY(!dialog->cargando());
        const auto request = backend_->requests().last();
        QCOMPARE(field(request, "action"), QStringLiteral("consultaClientesSucursales"));
        QCOMPARE(field(request, "sucursales"), QStringLiteral("01|02"));
        // The typed text is sent untrimmed between '%' signs, so "  ab" goes out as "%  ab%".
        QCOMPARE(field(request, "valor"), u'%' + typed + u'%');
    }

    void searchTextIsBounded_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("typed") << false;
        QTest::newRow("pasted") << true;
    }
    void searchTextIsBounded()
    {
        QFETCH(bool, pasted);
        SharedList<clientes> lista{clientesDe("0")};
        auto* dialog = new SeleccionaCliente(*backend_, QStringLiteral("01"), lista);
        open(dialog);
        // Typing and pasting must both stop at kMaximoBusqueda characters, and the request carries
        // only what the field kept.
        const QString tooLong = QString(SeleccionaCliente::kMaximoBusqueda, u'ñ') + QStringLiteral("acme");
        if (pasted) {
            QApplication::clipboard()->setText(tooLong);
            QTest::keySequence(dialog->campoBusqueda(), QKeySequence::Paste);
        } else {
            type(dialog->campoBusqueda(), tooLong);
        }
        QCOMPARE(dialog->campoBusqueda()->text(), tooLong.left(SeleccionaCliente::kMaximoBusqueda));
        QTest::keyClick(dialog->campoBusqueda(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->cargando());
        QCOMPARE(field(backend_->requests().last(), "valor"),
                 u'%' + tooLong.left(SeleccionaCliente::kMaximoBusqueda) + u'%');
    }

    void queryReplacesPreviousResults_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("none");
        QTest::newRow("three answered") << "acme"
                                        << "0 1043 2001 3005" << QStringList{"Todos", "ACME", "BETA", "GAMMA"} << false;
        QTest::newRow("none answered") << "zzzz"
                                       << "0" << QStringList{"Todos"} << true;
    }
    void queryReplacesPreviousResults()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QStringList, shown);
        QFETCH(bool, none);
        SharedList<clientes> lista{clientesDe("0 3005* 2001")};
        auto* dialog = new SeleccionaCliente(*backend_, QStringLiteral("01"), lista);
        open(dialog);
        // isVisibleTo checks the list against its own parent area, so the test sees the swap
        // between list and progress indicator regardless of the window.
        auto* area = dialog->vista()->parentWidget();
        type(dialog->campoBusqueda(), typed);
        QTest::keyClick(dialog->campoBusqueda(), Qt::Key_Return);
        QVERIFY(!dialog->vista()->isVisibleTo(area)); // the progress indicator instead of the list
        QTRY_VERIFY(!dialog->cargando());
        QVERIFY(dialog->vista()->isVisibleTo(area));
        QCOMPARE(escribe(lista.items), after); // old results gone, ticked or not; new ones unticked
        QCOMPARE(shownNames(dialog), shown);
        // "Sin resultados" under the rows when the query found no client.
        QLabel* aviso = dialog->vista()->aviso();
        QCOMPARE(aviso->isVisible(), none);
        QCOMPARE(aviso->text(), none ? QStringLiteral("Sin resultados") : QString());
        if (none) {
            const QRect todos = dialog->vista()->visualRect(dialog->vista()->model()->index(0, 0));
            QVERIFY(aviso->geometry().top() >= todos.bottom());
            QVERIFY(dialog->vista()->viewport()->rect().contains(aviso->geometry().center()));
            query(dialog, QStringLiteral("acme")); // the next query that finds some: gone
            // A new search hides the notice as soon as it starts, before any answer.
            QVERIFY(!aviso->isVisible());
            QTRY_VERIFY(!dialog->cargando());
            QVERIFY(!aviso->isVisible());
        }
    }

    void failedQueryShowsErrorAndKeepsProgress()
    {
        // A 500 status for "%acme%" makes the search fail.
        backend_->answerClientes("%acme%", "{}", 500);
        SharedList<clientes> lista{clientesDe("0* 1043*")};
        auto* dialog = new SeleccionaCliente(*backend_, QStringLiteral("01"), lista);
        BottomSheet* sheet = open(dialog);
        type(dialog->campoBusqueda(), QStringLiteral("acme"));
        QTest::keyClick(dialog->campoBusqueda(), Qt::Key_Return);
        AlertOverlay* alert = nullptr;
        // The alert is made asynchronously, so the test waits for it to appear.
        QTRY_VERIFY((alert = window_->findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        // The error alert's accept button uses the red color #ff3b30; the plain message in confirm
        // does not.
        QVERIFY(alert->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30"))); // destructive
        QStringList texts;
        for (auto* label : alert->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, QStringList({"Error", "Error de conexión"}));
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QVERIFY(dialog->cargando());
        QVERIFY(!dialog->vista()->isVisibleTo(dialog->vista()->parentWidget()));
        QCOMPARE(escribe(lista.items), QStringLiteral("0*"));
        QVERIFY(!sheet->isClosing());
    }

    // The whole way once: typed in the dialog, searched over HTTPS in the demo backend, listed.
    void demoBackendAnswersASearch()
    {
        DemoServer demo;
        QVERIFY(demo.start());
        // The provider is given the demo server's origin for both of its arguments.
        DatabaseProvider provider(demo.origin(), demo.origin());
        SharedList<clientes> lista{clientesDe("0*")};
        auto* dialog = new SeleccionaCliente(provider, QStringLiteral("01|02|03|04"), lista);
        const QPointer<BottomSheet> sheet = open(dialog);
        query(dialog, QStringLiteral("pérez"));
        // A real HTTPS round trip may be slow, hence 15 seconds instead of the default wait.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->cargando(), 15000);
        const QStringList names = shownNames(dialog);
        QVERIFY2(names.size() > 1, qPrintable(names.join(u',')));
        QCOMPARE(names.first(), QStringLiteral("Todos"));
        // The search sent "pérez", and at least one returned name must contain the accented
        // "Pérez".
        QVERIFY2(names.filter(QStringLiteral("Pérez")).size() > 0, qPrintable(names.join(u',')));
        // QPointer makes this delete do nothing if the sheet is already gone. Otherwise the sheet
        // and its dialog go while the provider they use still exists.
        delete sheet; // before its source
    }

    // Only the latest query of an open dialog may change the list.
    void supersededAnswerIsDropped_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("a newer query") << false;
        QTest::newRow("the sheet closed") << true;
    }
    void supersededAnswerIsDropped()
    {
        QFETCH(bool, closeFirst);
        backend_->answerClientes("%beta%", clientesJson({{2001, "BETA"}}));
        backend_->answerClientes("%gamma%", clientesJson({{3005, "GAMMA"}}));
        // The "%acme%" answer is held back until release(), so it arrives after a newer search or
        // after the sheet has closed.
        backend_->hold("%acme%");
        SharedList<clientes> lista{clientesDe("0*")};
        auto* dialog = new SeleccionaCliente(*backend_, QStringLiteral("01"), lista);
        BottomSheet* sheet = open(dialog);
        query(dialog, QStringLiteral("acme"));
        QTRY_VERIFY(!backend_->requests().isEmpty()
                    && field(backend_->requests().last(), "valor") == QStringLiteral("%acme%"));
        if (closeFirst) {
            // Escape closes the sheet; a new dialog then opens on the same list, so a late acme
            // answer could only reach the list.
            QTest::keyClick(dialog->campoBusqueda(), Qt::Key_Escape);
            QVERIFY(sheet->isClosing());
            QTRY_VERIFY(!window_->findChild<BottomSheet*>());
            dialog = new SeleccionaCliente(*backend_, QStringLiteral("01"), lista);
            open(dialog);
        } else {
            query(dialog, QStringLiteral("beta"));
            QTRY_VERIFY(!dialog->cargando());
            // The newer beta search has already been answered while acme is still held.
            QCOMPARE(escribe(lista.items), QStringLiteral("0* 2001"));
        }
        backend_->release();
        // heldAnswered reaching 1 means the held answer has been written out.
        QTRY_COMPARE(backend_->heldAnswered(), 1);
        query(dialog, QStringLiteral("gamma")); // answered after the held one was written
        QTRY_VERIFY(!dialog->cargando());
        // The list holds only the gamma answer, with no acme client in it.
        QCOMPARE(escribe(lista.items), QStringLiteral("0* 3005"));
    }

    // Two searches out at once: whatever the order of their answers, only the newer one's
    // fills the list and stops the progress indicator; the older one goes to the console alone.
    void newestSearchWins_data() { arrivalOrders(0, 1); }
    void newestSearchWins()
    {
        QFETCH(QStringList, steps);
        ScriptedSource fuente;
        SharedList<clientes> lista{clientesDe("0*")};
        auto* dialog = new SeleccionaCliente(fuente, QStringLiteral("01"), lista);
        open(dialog);
        query(dialog, QStringLiteral("acme"));
        query(dialog, QStringLiteral("beta"));
        // Each request records its branches and the search pattern between '%' signs.
        QCOMPARE(fuente.clientesPedidos.argumentos, QList<QStringList>({{"01", "%acme%"}, {"01", "%beta%"}}));
        CapturedOutput console(stderr);
        bool newerAnswered = false;
        for (const QString& step : steps) {
            // llega answers one request as the step says and returns that request's number.
            // Request 0 (acme) is answered with 1043 and request 1 (beta) with 2001. Loading stops
            // only once request 1 is answered.
            const int n = fuente.clientesPedidos.llega(step, [](int r) { return clientesDe(r ? "2001" : "1043"); });
            newerAnswered = newerAnswered || n == 1;
            QCOMPARE(dialog->cargando(), !newerAnswered);
        }
        // The older answer is logged once on stderr with "Descartada: ", raises no alert and never
        // touches the list.
        QCOMPARE(console.text().count("Descartada: "), 1);
        QVERIFY(!window_->findChild<AlertOverlay*>());
        QCOMPARE(escribe(lista.items), QStringLiteral("0* 2001"));
    }

    void sheetLayoutAndAccessibility_data()
    {
        QTest::addColumn<bool>("clients");
        QTest::newRow("client dialog") << true;
        QTest::newRow("salesperson dialog") << false;
    }
    void sheetLayoutAndAccessibility()
    {
        QFETCH(bool, clients);
        SharedList<clientes> listaClientes{clientesDe("0* 1043")};
        SharedList<vendedores> listaVendedores{vendedoresDe("%* V1*")};
        SelectionDialog* dialog = clients
            ? static_cast<SelectionDialog*>(new SeleccionaCliente(*backend_, "01", listaClientes))
            : new SeleccionaVendedor(listaVendedores);
        BottomSheet* sheet = open(dialog);
        // The panel rises to 75 % of the window's height from the bottom: 700 gives y 175 and
        // height 525. The list area is 45 %, or 315. At 600 these become 150, 450 and 270.
        QTRY_COMPARE(sheet->panel()->geometry(), QRect(0, 175, 800, 525)); // risen: 75 % of 700
        QCOMPARE(dialog->vista()->parentWidget()->height(), 315);          // the list area: 45 %
        window_->resize(800, 600);
        QTRY_COMPARE(sheet->panel()->geometry(), QRect(0, 150, 800, 450));
        QTRY_COMPARE(dialog->vista()->parentWidget()->height(), 270);

        QCOMPARE(dialog->campoBusqueda()->accessibleName(),
                 clients ? QStringLiteral("Busca el nombre del cliente")
                         : QStringLiteral("Busca el nombre del vendedor"));
        // The search field has focus as soon as the sheet opens.
        QVERIFY(dialog->campoBusqueda()->hasFocus());
        QCOMPARE(dialog->botonSeleccionar()->text(), QStringLiteral("Seleccionar"));
        if (auto* client = qobject_cast<SeleccionaCliente*>(dialog)) {
            QCOMPARE(client->botonConsultar()->accessibleName(), QStringLiteral("Consultar"));
            QCOMPARE(client->botonConsultar()->toolTip(), QStringLiteral("Consultar"));
        }
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dialog->vista());
        QVERIFY(list && list->childCount() >= 2);
        QAccessibleInterface* row = list->child(1);
        // The accessible row name is trimmed ("ACME" from "ACME  "), and its checked state follows
        // the tick: 1043 starts unticked and V1 ticked.
        QCOMPARE(row->text(QAccessible::Name), clients ? QStringLiteral("ACME") : QStringLiteral("JUAN PEREZ"));
        QVERIFY(row->state().checkable);
        QCOMPARE(bool(row->state().checked), !clients);
        if (!clients) {
            // The row actions are buttons of the list, named after the row they act on.
            dialog->vista()->setCurrentIndex(dialog->vista()->model()->index(1, 0));
            QStringList buttons;
            for (int i = 0; i < list->childCount(); ++i)
                if (list->child(i)->role() == QAccessible::Button) {
                    buttons << list->child(i)->text(QAccessible::Name);
                    QCOMPARE(list->indexOfChild(list->child(i)), i);
                    QCOMPARE(list->child(i)->parent(), list);
                }
            QCOMPARE(buttons, QStringList({"Solo este: JUAN PEREZ", "Ninguno"}));
            // "Solo este" is the second-to-last accessible child of the list, just before
            // "Ninguno".
            QAccessibleInterface* solo = list->child(list->childCount() - 2);
            solo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(escribe(listaVendedores.items),
                         QStringLiteral("% V1*")); // a reader's press animates the click
        }

        // Tab goes round the sheet and never reaches the window underneath.
        auto* underneath = new QPushButton(QStringLiteral("debajo"), window_.get());
        underneath->show();
        // Eight Tab presses are enough to go past every control of the sheet; focus must stay
        // inside the panel although a button sits on the window underneath.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(sheet->panel()->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void dismissKeepsEditsWithoutResult_data()
    {
        QTest::addColumn<bool>("clients");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("salespeople, click outside") << false << false;
        QTest::newRow("salespeople, Escape") << false << true;
        QTest::newRow("clients, click outside") << true << false;
        QTest::newRow("clients, Escape") << true << true;
    }
    void dismissKeepsEditsWithoutResult()
    {
        QFETCH(bool, clients);
        QFETCH(bool, byEscape);
        startPage();
        // The salesperson box comes first among the page's filter boxes and the client box second.
        FilterBox* box = page_->findChildren<FilterBox*>()[clients ? 1 : 0];
        QTest::mouseClick(box, Qt::LeftButton);
        auto* sheet = page_->findChild<BottomSheet*>();
        QVERIFY(sheet);
        QSignalSpy result(sheet, &BottomSheet::result);
        auto* dialog = static_cast<SelectionDialog*>(sheet->content());
        if (clients)
            query(dialog, QStringLiteral("acme"));
        else
            type(dialog->campoBusqueda(), QStringLiteral("lu")); // leaves Luis alone in view
        QTRY_VERIFY(dialog->vista()->isVisible());
        // For clients, r1 taps ACME; for salespeople, r0 unticks Luis.
        drive(dialog, clients ? QStringLiteral("r1") : QStringLiteral("r0"));
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(400, 20));
        QVERIFY(sheet->isClosing());
        QTRY_VERIFY(!page_->findChild<BottomSheet*>());
        QCOMPARE(result.size(), 0);
        QCOMPARE(QApplication::focusWidget(), box); // back where it was
        QCOMPARE(page_->state().filtroVendedores(), QStringLiteral("%"));
        QCOMPARE(page_->state().filtroClientes(), QStringLiteral("%"));
        QCOMPARE(page_->state().textoClientes(), QStringLiteral("Todos"));
        // The edits stay in the screen's lists for the next opening, under an empty field.
        if (clients)
            QCOMPARE(escribe(page_->state().listaClientes()), QStringLiteral("0 1043* 2001 3005"));
        else
            QCOMPARE(escribe(page_->state().listaVendedores()), QStringLiteral("% V1* V2"));
        QTest::mouseClick(box, Qt::LeftButton);
        auto* again = static_cast<SelectionDialog*>(page_->findChild<BottomSheet*>()->content());
        QVERIFY(again->campoBusqueda()->text().isEmpty());
        QCOMPARE(again->vista()->model()->rowCount(), clients ? 4 : 3); // everybody shown again
    }

    // From the filter box to the next summary request.
    void homeAppliesDialogResult_data()
    {
        QTest::addColumn<bool>("clients");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("label");
        QTest::newRow("salespeople: all") << false << ""
                                          << "%"
                                          << "Todos";
        // r0 unticks everybody and r2 ticks Luis, whose code is V2, so only V2 is sent.
        QTest::newRow("salespeople: one") << false << "r0 r2"
                                          << "V2"
                                          << "Luis";
        QTest::newRow("clients: Todos sent as %") << true << ""
                                                  << "%"
                                                  << "Todos";
        QTest::newRow("clients: two codes") << true << "q r1 c3"
                                            << "1043|3005"
                                            << "ACME, GAMMA";
        QTest::newRow("clients: Todos with one") << true << "q c2"
                                                 << "0|2001"
                                                 << "Todos, BETA";
    }
    void homeAppliesDialogResult()
    {
        QFETCH(bool, clients);
        QFETCH(QString, taps);
        QFETCH(QString, sent);
        QFETCH(QString, label);
        startPage();
        const qsizetype before = backend_->requests().size();
        FilterBox* box = page_->findChildren<FilterBox*>()[clients ? 1 : 0];
        QTest::mouseClick(box, Qt::LeftButton);
        auto* sheet = page_->findChild<BottomSheet*>();
        QVERIFY(sheet);
        auto* dialog = static_cast<SelectionDialog*>(sheet->content());
        drive(dialog, taps);
        QTest::mouseClick(dialog->botonSeleccionar(), Qt::LeftButton);
        QTRY_VERIFY(!page_->findChild<BottomSheet*>());
        // The wait needs a consultaVentasX request newer than those made while the page loaded.
        QTRY_VERIFY(backend_->requests().size() > before
                    && field(backend_->requests().last(), "action") == QStringLiteral("consultaVentasX"));
        QCOMPARE(field(backend_->requests().last(), clients ? "clientes" : "vendedores"), sent);
        QCOMPARE(box->accessibleDescription(), label);
        QCOMPARE(clients ? page_->state().textoClientes() : page_->state().textoVendedores(), label);
    }

    // A salesperson answer for an earlier branch tap may land while the dialog is open.
    void salespersonListReplacedWhileOpen()
    {
        startPage();
        QTest::mouseClick(page_->findChildren<FilterBox*>()[0], Qt::LeftButton);
        auto* dialog = static_cast<SelectionDialog*>(page_->findChild<BottomSheet*>()->content());
        type(dialog->campoBusqueda(), QStringLiteral("a"));
        // Luis has no "a", so Ana is the only match.
        QCOMPARE(shownNames(dialog), QStringList({"Ana"}));
        backend_->answer(
            "comboVendedoresSucursales",
            R"({"vendedores":[{"persona":"V7","nombre_vendedor":"Marta"},{"persona":"V8","nombre_vendedor":"Olga"},)"
            R"({"persona":"V9","nombre_vendedor":"Pedro"}]})");
        page_->state().cambiaSucursal(1);
        QTRY_COMPARE(page_->state().listaVendedores().size(), 4);
        // The new people arrive ticked and are filtered by the "a" already in the field, so Pedro
        // is hidden.
        QCOMPARE(shownNames(dialog), QStringList({"Marta", "Olga"})); // the field's search applies
        drive(dialog, QStringLiteral("r1"));
        QCOMPARE(escribe(page_->state().listaVendedores()), QStringLiteral("% V7* V8 V9*"));
    }

    // Closing the window with a sheet open takes the sheet with it.
    void windowClosedWithSheetOpen_data()
    {
        QTest::addColumn<bool>("clients");
        QTest::newRow("salespeople") << false;
        QTest::newRow("clients, query running") << true;
    }
    void windowClosedWithSheetOpen()
    {
        QFETCH(bool, clients);
        startPage();
        backend_->hold("%acme%");
        // The page opens the sheet itself and returns it. In the salesperson case, query only
        // types "acme" into the local search.
        BottomSheet* sheet = clients ? page_->seleccionaClientes() : page_->seleccionaVendedores();
        auto* dialog = static_cast<SelectionDialog*>(sheet->content());
        query(dialog, QStringLiteral("acme"));
        QPointer<BottomSheet> alive(sheet);
        page_.reset();
        // Destroying the page must also destroy its open sheet.
        QVERIFY(!alive);
        // The held answer is released only after the dialog is gone, so it arrives with no dialog
        // to reach.
        backend_->release();
    }

private:
    BottomSheet* open(SelectionDialog* dialog)
    {
        BottomSheet* sheet = BottomSheet::present(dialog, window_.get());
        // Here the dialog's seleccionado closes the sheet with the result.
        connect(dialog, &SelectionDialog::seleccionado, sheet, &BottomSheet::closeWith);
        // The tester is parented to the dialog, so it dies with it. Until then it checks the
        // model's consistency on every change and reports through QtTest.
        new QAbstractItemModelTester(dialog->vista()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     dialog);
        return sheet;
    }

    // Steps over the list's rows: r = tap on the row, c = its check box,
    // s = Space on it, e = Return on it; q = search "acme" and wait for the answer.
    void drive(SelectionDialog* dialog, const QString& steps)
    {
        CheckListView* view = dialog->vista();
        for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
            // 'q' casts to SeleccionaCliente, so it belongs only in client dialog steps.
            if (step == u'q') {
                query(dialog, QStringLiteral("acme"));
                QTRY_VERIFY(!static_cast<SeleccionaCliente*>(dialog)->cargando());
                continue;
            }
            // The digits after the letter give the row; a row past the end fails with the step's
            // text.
            const QModelIndex index = view->model()->index(step.mid(1).toInt(), 0);
            QVERIFY2(index.isValid(), qPrintable(step));
            const QRect row = view->visualRect(index);
            switch (step[0].unicode()) {
            case 'r':
                // 120 pixels into the row keeps a tap clear of the check box area.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 120, row.center().y()));
                break;
            case 'c':
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CheckListView::checkBoxArea(row).center());
                break;
            case 'd':
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 120, row.center().y()));
                break;
            case 'o':
            case 'n': {
                view->setCurrentIndex(index);
                // 'o' presses "Solo este" and 'n' presses "Ninguno" on the current row; each
                // button must be visible and lie inside the view.
                QPushButton* button = step[0] == u'o' ? view->botonSoloEste() : view->botonNinguno();
                QVERIFY2(button->isVisible(), qPrintable(step));
                QVERIFY(view->rect().contains(button->geometry()));
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
            case 's':
            case 'e':
                // The view needs focus and the current row set so the key acts on that row.
                view->setFocus();
                view->setCurrentIndex(index);
                QTest::keyClick(view, step[0] == u's' ? Qt::Key_Space : Qt::Key_Return);
                break;
            default:
                QFAIL(qPrintable(step));
            }
        }
    }

    void query(SelectionDialog* dialog, const QString& text)
    {
        // Clearing first keeps a second search from being appended to the previous text.
        dialog->campoBusqueda()->clear();
        type(dialog->campoBusqueda(), text);
        QTest::keyClick(dialog->campoBusqueda(), Qt::Key_Return);
    }

    // "Seleccionar": the result, or the message with the sheet left open.
    void confirm(BottomSheet* sheet, SelectionDialog* dialog, const QStringList& expected)
    {
        QSignalSpy result(sheet, &BottomSheet::result);
        QTest::mouseClick(dialog->botonSeleccionar(), Qt::LeftButton);
        // A result arrives as one signal carrying the codes and names texts, and the sheet starts
        // closing.
        if (!expected.isEmpty()) {
            QCOMPARE(result.size(), 1);
            QCOMPARE(result[0][0].toStringList(), expected);
            QVERIFY(sheet->isClosing());
            return;
        }
        QCOMPARE(result.size(), 0);
        auto* alert = window_->findChild<AlertOverlay*>();
        QVERIFY(alert);
        // With nothing ticked, an alert titled "Selecciona por lo menos una casilla" appears with
        // no message text and a button that is not red. After it is accepted, the sheet stays open
        // and focus returns to Seleccionar.
        QCOMPARE(alert->accessibleName(), QStringLiteral("Selecciona por lo menos una casilla"));
        QCOMPARE(alert->findChildren<QLabel*>().size(), 1); // no message text
        QVERIFY(!alert->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30")));
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QVERIFY(!sheet->isClosing());
        QVERIFY(dialog->botonSeleccionar()->hasFocus());
    }

    void startPage()
    {
        // The plain window is dropped so the home page is the only window on screen.
        window_.reset();
        page_ = std::make_unique<HomePage>(*backend_);
        page_->resize(800, 700);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        // The page must finish loading its first data before any filter box is opened.
        QTRY_VERIFY_WITH_TIMEOUT(!page_->state().cargandoDatos(), 15000);
        QApplication::setActiveWindow(page_.get());
    }

    QTemporaryDir home_;
    std::unique_ptr<ScriptedBackend> backend_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<HomePage> page_;
};

QTEST_MAIN(SelectionDialogsTest)
#include "tst_selection_dialogs.moc"
