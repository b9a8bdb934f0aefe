// The home screen's rules on their own, against a scripted data source: the
// start-up chain, the saved branch choice, the branch ticks, the filters the
// summary query sends and the dates. No widget, no backend.
#include "screens/home/logic/branch_list_model.h"
#include "screens/home/logic/home_state.h"
#include "support/arrival_orders.h"
#include "support/captured_output.h"
#include "support/scripted_source.h"
#include "support/time_zone.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Branches from "code:name" texts, blanks kept.
QList<sucursales> ramas(const QStringList& textos)
{
    // Builds one branch per text in the given order, with no trimming, so each test can feed
    // padded codes and names to HomeState.
    QList<sucursales> lista;
    for (const QString& texto : textos) {
        sucursales s;
        // The code is everything before the first colon, blanks included: " 01 : Centro " gives "
        // 01 ".
        s.sucursal = texto.section(u':', 0, 0);
        // Field 1 to the end takes everything after the first colon, so a name that holds a colon
        // stays whole; " 01 : Centro " gives " Centro ".
        s.nombre_sucursal = texto.section(u':', 1);
        lista.append(s);
    }
    return lista;
}

// Padded on purpose: the expectations elsewhere ("01" in the filters, "Centro" in the model) show
// that HomeState trims both the code and the name.
const QStringList kRamas{" 01 : Centro ", "02:Norte", "03 :Mérida"};

// The ticks as "x" and "-" in list order.
QString marcas(const QList<sucursales>& lista)
{
    // One character per branch, so "x-x" reads as the first and third branches ticked and the
    // second not.
    QString texto;
    for (const sucursales& s : lista)
        texto += s.seleccionada ? u'x' : u'-';
    return texto;
}

// A summary record of one concept: app, traditional, total.
datos registro(const QString& concepto, double app, double tradicional, double total)
{
    // Fills every figure the summary table reads, so the change column and the totals can be
    // checked from one call.
    datos d;
    d.concepto = concepto;
    d.valor_app = app;
    d.valor_tradicional = tradicional;
    d.valor_total = total;
    // Percentages are shares of the total, e.g. app 10 of total 100 gives 10; a total of 0 gives 0
    // rather than dividing by zero.
    d.porcentaje_app = total ? app / total * 100 : 0;
    d.porcentaje_tradicional = total ? tradicional / total * 100 : 0;
    return d;
}

// The total's change column of each record row, "" where a row has none.
QStringList cambios(const SummaryModel& resumen)
{
    // Only record rows are walked, so the header row never adds an entry.
    QStringList texts;
    for (int row = 0; row < resumen.registros(); ++row)
        texts << resumen.texto(row, SummaryModel::cambio);
    return texts;
}

// The rows the table shows: the header and the records; none before any answer.
int filasMostradas(const SummaryModel& resumen)
{
    // sinRespuesta keeps the table empty before the first answer; after that the header always
    // shows, so an empty answer still gives 1.
    return resumen.sinRespuesta() ? 0 : 1 + resumen.registros();
}

// One screen's state wired to a scripted source; each test builds its own, so no answer, save or
// clock leaks from one case into another.
struct Home {
    // Records each request's arguments, holds it until the test answers or fails it, and counts
    // saves; nothing happens on its own.
    ScriptedSource fuente;
    // The clock is fixed at 15:30 local time on the start-up day, so the default range is that day
    // and the seven days before it: 8 days.
    HomeState state{fuente, QDateTime(QDate(2025, 3, 3), QTime(15, 30), Qt::LocalTime)};

    // Start-up answered through to the summary.
    void arranca(const QStringList& branches = kRamas)
    {
        // inicia only sends the branch request; each later step below is the answer that lets the
        // next request go out.
        state.inicia();
        // Answering the branches is what sends the salesperson request, with the branch filter
        // restored or chosen.
        fuente.sucursalesPedidas.responde(ramas(branches));
        // The salesperson answer ends start-up and sends the first summary query.
        fuente.vendedoresPedidos.responde({vendedores{QStringLiteral("V1"), QStringLiteral("Ana"), true, true}});
        // An empty summary answer still counts as an answer: the header row shows and the spinner
        // goes.
        fuente.resumenesPedidos.responde({});
    }
    // The last summary query's arguments: branches, salespeople, clients, start, end.
    QStringList ultimaConsulta() const { return fuente.resumenesPedidos.argumentos.last(); }
};

} // namespace

// Each slot builds its own Home, so every case starts from a fresh state, source and clock.
class HomeStateTest : public QObject {
    Q_OBJECT
private slots:
    // Follows start-up one answer at a time and checks the flags, the requests and the first
    // summary query's filters between steps.
    void startupChain()
    {
        // Home's constructor sends nothing, so the first state seen here is the one before inicia.
        Home h;
        // Spied before start-up, so the count below covers the single table refresh from the first
        // summary answer.
        QSignalSpy filas(&h.state, &HomeState::filasCambiaron);
        // The start-up flag is already on before inicia runs, so a screen that reads it early
        // shows loading rather than an empty table.
        QVERIFY(h.state.cargandoInicio());
        h.state.inicia();
        // The client list is filled at once with the single "all" entry of code 0; no client
        // request is expected.
        QCOMPARE(h.state.listaClientes().size(), 1);
        QCOMPARE(h.state.listaClientes()[0].cliente.value(), 0);
        QCOMPARE(h.fuente.sucursalesPedidas.cuenta(), 1);
        QCOMPARE(h.fuente.vendedoresPedidos.cuenta(), 0); // each step waits for the previous answer
        h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        // With nothing saved the first branch alone is ticked, so the salespeople are asked for
        // "01", already trimmed from " 01 ".
        QCOMPARE(h.fuente.vendedoresPedidos.argumentos, QList<QStringList>({{"01"}}));
        // Start-up still counts as loading until the salespeople answer, even though the branches
        // are in.
        QVERIFY(h.state.cargandoInicio());
        h.fuente.vendedoresPedidos.responde({vendedores{QStringLiteral("V1"), QStringLiteral("Ana"), true, true}});
        QVERIFY(!h.state.cargandoInicio());
        QVERIFY(h.state.cargandoDatos());
        // The answer held one salesperson; the list also starts with an entry of code "%", which
        // is also what the summary query sends for everyone.
        QCOMPARE(h.state.listaVendedores().size(), 2);
        QCOMPARE(h.state.listaVendedores()[0].persona.value(), QStringLiteral("%"));
        // Start-up on the 3rd: seven days back is the 24th of February.
        QCOMPARE(h.ultimaConsulta(), QStringList({"01", "%", "%", "20250224", "20250303"}));
        // The start date set at start-up is held in UTC; datePickCountsOnlyChanges depends on this
        // when a local date of the same day replaces it.
        QCOMPARE(h.state.fechaInicio().timeSpec(), Qt::UTC);
        // One default record is enough for filasMostradas to count the header and one row.
        h.fuente.resumenesPedidos.responde({datos{}});
        QVERIFY(!h.state.cargandoDatos());
        QCOMPARE(filasMostradas(h.state.resumen()), 2); // header and the one record
        // Exactly one table refresh across all of start-up: the branch and salesperson answers
        // don't emit filasCambiaron.
        QCOMPARE(filas.size(), 1);
    }

    // (saved codes, branches) -> ticks, text, filter and what is saved.
    void savedChoice_data()
    {
        // A QVariant lets a row tell "nothing saved" (invalid) apart from a saved empty list, and
        // the two are set up differently below.
        QTest::addColumn<QVariant>("saved"); // a QStringList, or nothing saved
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        // Empty means start-up saved nothing; a list means exactly one write, and this list is
        // what it wrote.
        QTest::addColumn<QStringList>("written"); // what start-up saved, if anything
        // First run ticks the first branch and saves that choice at once, so the next start
        // restores it.
        QTest::newRow("first run") << QVariant() << "x--"
                                   << "Centro"
                                   << "01" << QStringList{"01"};
        // Codes are trimmed before they are matched. The ticks and the filter follow list order,
        // "01|03", while the text keeps the saved order, Mérida first, and a restored choice isn't
        // written back.
        QTest::newRow("blanks on both sides") << QVariant(QStringList{" 03", "01 "}) << "x-x"
                                              << "Mérida, Centro"
                                              << "01|03" << QStringList{};
        // Restoring all three lists the names; "Todas" is expected only after the user ticks the
        // last one, as branchTicks shows.
        QTest::newRow("all, still named") << QVariant(QStringList{"01", "02", "03"}) << "xxx"
                                          << "Centro, Norte, Mérida"
                                          << "01|02|03" << QStringList{};
        // A saved code that no branch has is dropped silently; the rest of the choice still
        // stands.
        QTest::newRow("unknown code skipped") << QVariant(QStringList{"99", "02"}) << "-x-"
                                              << "Norte"
                                              << "02" << QStringList{};
        // A code saved twice ticks its branch once and appears once in the filter.
        QTest::newRow("code saved twice") << QVariant(QStringList{"02", "02"}) << "-x-"
                                          << "Norte"
                                          << "02" << QStringList{};
        // When no saved code matches, start-up falls back to the first-run choice and saves it, as
        // with nothing saved.
        QTest::newRow("none known: first run") << QVariant(QStringList{"99"}) << "x--"
                                               << "Centro"
                                               << "01" << QStringList{"01"};
        QTest::newRow("empty list: first run") << QVariant(QStringList{}) << "x--"
                                               << "Centro"
                                               << "01" << QStringList{"01"};
    }
    // Each row restores a saved branch choice and checks the ticks, the joined names, the filter
    // and any write together.
    void savedChoice()
    {
        QFETCH(QVariant, saved);
        QFETCH(QString, ticks);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(QStringList, written);
        Home h;
        // Left unset, the source reports nothing saved; set, even to an empty list, it reports
        // that list.
        if (saved.isValid())
            h.fuente.guardado = saved.toStringList();
        h.arranca();
        QCOMPARE(marcas(h.state.listaSucursales()), ticks);
        QCOMPARE(h.state.textoSucursales(), text);
        QCOMPARE(h.state.sucursalesString(), filter);
        // The first argument of the first salesperson request is the branch filter, so the
        // restored choice is in force before any salespeople are known.
        QCOMPARE(h.fuente.vendedoresPedidos.argumentos.first().first(), filter);
        // escrituras counts saves; a restored choice that matched is not written again.
        QCOMPARE(h.fuente.escrituras, written.isEmpty() ? 0 : 1);
        if (!written.isEmpty())
            QCOMPARE(*h.fuente.guardado, written);
    }

    // Taps on branch entries, from the first branch ticked at start-up.
    void branchTicks_data()
    {
        // Rows of the branch list in tap order, counted from 0; each tap toggles one branch.
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("queries");        // salesperson requests after start-up
        // Each tap that moves a tick is announced as one changed row; refused or out-of-range taps
        // announce nothing.
        QTest::addColumn<QList<int>>("redrawn"); // the rows the branch model announces as changed
        QTest::newRow("a second branch") << QList<int>{1} << "xx-"
                                         << "Centro, Norte" << QStringList{"01", "02"} << 1 << QList<int>{1};
        // Ticking every branch by hand shows "Todas" and asks for salespeople once per tap: two
        // taps, two requests.
        QTest::newRow("all of them") << QList<int>{1, 2} << "xxx"
                                     << "Todas" << QStringList{"01", "02", "03"} << 2 << QList<int>{1, 2};
        // The last ticked branch can't be unticked, so there is no save, no request and no redraw.
        QTest::newRow("the last one can't be unticked") << QList<int>{0} << "x--"
                                                        << "Centro" << QStringList{"01"} << 0 << QList<int>{};
        // The ticks go x-- to x-x, then --x; the third tap would leave none ticked and is refused,
        // so two moves, two requests, rows 2 then 0.
        QTest::newRow("moved to another, then its untick refused")
            << QList<int>{2, 0, 2} << "--x"
            << "Mérida" << QStringList{"03"} << 2 << QList<int>{2, 0};
        // Rows 3 and -1 are outside the three branches and are ignored without a signal.
        QTest::newRow("outside the list: nothing") << QList<int>{3, -1} << "x--"
                                                   << "Centro" << QStringList{"01"} << 0 << QList<int>{};
    }
    void branchTicks()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QString, ticks);
        QFETCH(QString, text);
        QFETCH(QStringList, saved);
        QFETCH(int, queries);
        QFETCH(QList<int>, redrawn);
        Home h;
        // The model only reads HomeState; made before start-up, it must learn the branch list from
        // the state's signals.
        BranchListModel model(h.state);
        // The branches arriving replace the model's whole list once; later taps must not reset it
        // again.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        h.arranca();
        QCOMPARE(resets.size(), 1);
        // Spied after start-up so that only the taps' redraws are counted.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        for (int tap : taps)
            h.state.cambiaSucursal(tap);
        QCOMPARE(marcas(h.state.listaSucursales()), ticks);
        QList<int> changedRows;
        for (const QList<QVariant>& change : changes) {
            // Each dataChanged covers one row, top-left equal to bottom-right, so the row list
            // below is exact.
            QCOMPARE(change[0].value<QModelIndex>(), change[1].value<QModelIndex>());
            changedRows << change[0].value<QModelIndex>().row();
        }
        QCOMPARE(changedRows, redrawn);
        QCOMPARE(model.rowCount(), 3);
        QString modelTicks;
        for (int row = 0; row < model.rowCount(); ++row) {
            // The model's check state must agree with HomeState's ticks row by row; the menu draws
            // from it.
            const bool ticked = model.index(row).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            modelTicks += ticked ? u'x' : u'-';
        }
        QCOMPARE(modelTicks, ticks);
        // The model shows the trimmed name, "Centro" from " Centro ".
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("Centro")); // trimmed
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);
        QCOMPARE(h.state.textoSucursales(), text);
        // The source's saved choice matches the ticks after every accepted tap, since each move
        // saves.
        QCOMPARE(*h.fuente.guardado, saved);
        QCOMPARE(h.fuente.vendedoresPedidos.cuenta(), queries);
        if (queries > 0)
            QCOMPARE(h.fuente.vendedoresPedidos.argumentos.last().first(), saved.join(u'|'));
    }

    // "Todas" and one branch alone are one change each: one salesperson request, one save.
    void branchesAtOnce_data()
    {
        QTest::addColumn<QString>("saved");
        // -1 picks todasLasSucursales; any other value is the row passed to soloSucursal.
        QTest::addColumn<int>("alone"); // -1: "Todas"
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("requests");
        QTest::newRow("Todas from one") << "01" << -1 << "xxx"
                                        << "Todas" << 1;
        // With all already ticked "Todas" changes nothing: no request, no save, and the text keeps
        // the names start-up gave.
        QTest::newRow("Todas when all are ticked") << "01|02|03" << -1 << "xxx"
                                                   << "Centro, Norte, Mérida" << 0;
        QTest::newRow("one alone from all") << "01|02|03" << 2 << "--x"
                                            << "Mérida" << 1;
        QTest::newRow("one alone from another") << "01" << 1 << "-x-"
                                                << "Norte" << 1;
        // Making the only ticked branch alone changes nothing and so sends nothing.
        QTest::newRow("the one already alone") << "02" << 1 << "-x-"
                                               << "Norte" << 0;
        // Row 3 is past the three branches: the choice stays as it was.
        QTest::newRow("a row past the end") << "01" << 3 << "x--"
                                            << "Centro" << 0;
    }
    // Changing several ticks at once counts as one change: at most one save, one salesperson
    // request and one summary after it.
    void branchesAtOnce()
    {
        QFETCH(QString, saved);
        QFETCH(int, alone);
        QFETCH(QString, after);
        QFETCH(QString, texto);
        QFETCH(int, requests);
        Home h;
        // The saved choice is set before start-up so it is restored, then the write count is read
        // after start-up so only this change is counted.
        h.fuente.guardado = saved.split(u'|');
        h.arranca();
        const int writes = h.fuente.escrituras;
        const QString before = marcas(h.state.listaSucursales());
        QSignalSpy ticks(&h.state, &HomeState::sucursalCambio);
        if (alone < 0)
            h.state.todasLasSucursales();
        else
            h.state.soloSucursal(alone);
        QCOMPARE(marcas(h.state.listaSucursales()), after);
        QCOMPARE(h.state.textoSucursales(), texto);
        QCOMPARE(h.fuente.vendedoresPedidos.cuenta(), requests);
        // Saves and requests move together: one save for each request, none when nothing changed.
        QCOMPARE(h.fuente.escrituras - writes, requests);
        if (requests) {
            QCOMPARE(h.fuente.vendedoresPedidos.argumentos.last().first(), h.state.sucursalesString());
            QCOMPARE(*h.fuente.guardado, h.state.sucursalesString().split(u'|'));
            // Only the salesperson answer releases the summary query, and it releases one even
            // though several ticks moved.
            h.fuente.vendedoresPedidos.responde({});
            QCOMPARE(h.fuente.resumenesPedidos.cuenta(), 1); // one summary query after it
        }
        // Each moved tick is announced, so that the open menu redraws its rows.
        int moved = 0;
        // Counts the positions whose tick differs between before and after: "x--" to "xxx" gives 2
        // signals, "xxx" to "--x" gives 2.
        for (qsizetype i = 0; i < after.size(); ++i)
            moved += before[i] != after[i];
        QCOMPARE(ticks.size(), moved);
    }

    // A name's right-to-left override ends with the name: the names after it keep their order.
    void joinedBranchNames()
    {
        Home h;
        // The first name ends with a right-to-left override character, and the code after the
        // colon keeps it in the name.
        h.arranca({QStringLiteral(u"01:Centro\u202E"), QStringLiteral("02:Norte"), QStringLiteral("03:Sur")});
        h.state.cambiaSucursal(1);
        // Only the name holding the override is wrapped in a pair of isolate marks; "Norte"
        // follows outside them and is left bare.
        QCOMPARE(h.state.textoSucursales(), QStringLiteral(u"\u2068Centro\u202E\u2069, Norte"));
    }

    void clientResult_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("sent");
        // A client list of only code 0 means every client and is sent as "%", blanks around the 0
        // or not.
        QTest::newRow("only Todos") << "0"
                                    << "%";
        QTest::newRow("only Todos, with blanks") << " 0 "
                                                 << "%";
        QTest::newRow("two clients") << "15|16"
                                     << "15|16";
        QTest::newRow("client 10") << "10"
                                   << "10";
        // Code 0 among other codes is not widened to "%": the codes are sent as chosen.
        QTest::newRow("zero among others") << "0|15"
                                           << "0|15";
    }
    void clientResult()
    {
        QFETCH(QString, codes);
        QFETCH(QString, sent);
        Home h;
        h.arranca();
        // The dialog result is the codes joined with "|" and the text to show; the text is kept as
        // given.
        h.state.aplicaClientes({codes, QStringLiteral("Ana; Luis")});
        QCOMPARE(h.state.filtroClientes(), sent);
        QCOMPARE(h.state.textoClientes(), QStringLiteral("Ana; Luis"));
        QCOMPARE(h.ultimaConsulta()[2], sent);
        // A client change sends a summary query but doesn't raise the spinner; the previous
        // figures stay on screen until the answer.
        QVERIFY(!h.state.cargandoDatos()); // the old table stays until the answer
    }

    void dismissedDialogsChangeNothing()
    {
        Home h;
        h.arranca();
        // An empty result, as from a dismissed dialog, sends no query and leaves the filters and
        // texts alone.
        h.state.aplicaClientes({});
        h.state.aplicaVendedores({});
        // Only start-up's summary query was sent, so neither empty result queried again.
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), 1);
        QCOMPARE(h.state.textoVendedores(), QStringLiteral("Todos"));
    }

    void salespersonChoiceSurvivesBranchChange()
    {
        Home h;
        h.arranca();
        // A salesperson choice sends its code straight into the next summary query.
        h.state.aplicaVendedores({QStringLiteral("V2"), QStringLiteral("Luis")});
        QCOMPARE(h.ultimaConsulta()[1], QStringLiteral("V2"));
        h.state.cambiaSucursal(1);
        // The branch tap asks for salespeople again; its answer sends the summary with the new
        // branches and the salesperson chosen before.
        h.fuente.vendedoresPedidos.responde({});
        QCOMPARE(h.ultimaConsulta(), QStringList({"01|02", "V2", "%", "20250224", "20250303"}));
        // The chosen text survives the new salesperson list even though that list was empty.
        QCOMPARE(h.state.textoVendedores(), QStringLiteral("Luis"));
    }

    // A branch tap supersedes the summary still out for the branches before it: the new figures
    // come after the new salespeople or, when those fail, the figures shown are marked old.
    void branchTapSupersedesTheSummaryOut_data()
    {
        QTest::addColumn<bool>("salespeopleAnswer");
        QTest::newRow("salespeople answered") << true;
        QTest::newRow("salespeople failed") << false;
    }
    void branchTapSupersedesTheSummaryOut()
    {
        QFETCH(bool, salespeopleAnswer);
        Home h;
        h.arranca();
        // The date change raises the spinner and sends summary request 1 for branch 01 alone; the
        // tap that follows makes it obsolete.
        h.state.cambiaFecha(HomeState::Campo::inicio, QDate(2025, 2, 1)); // the spinner, a summary out
        h.state.cambiaSucursal(1);
        QSignalSpy fallo(&h.state, &HomeState::fallo);
        // Answers request 1 by its index; its figures are for the old branches and never reach the
        // table.
        h.fuente.resumenesPedidos.responde(1, {registro("Venta", 1, 1, 2)}); // of branch 01 alone
        QVERIFY(h.state.listaDatos().isEmpty());
        // The spinner stays because the newer query, which waits on the salespeople, hasn't gone
        // out yet.
        QVERIFY(h.state.cargandoDatos());
        if (salespeopleAnswer)
            h.fuente.vendedoresPedidos.responde({});
        else
            h.fuente.vendedoresPedidos.falla(QStringLiteral("Error de conexión"));
        // Three queries if the salespeople answered (start-up's, the date's, the new branches');
        // two if they failed, since no new query can go out.
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), salespeopleAnswer ? 3 : 2);
        QCOMPARE(h.ultimaConsulta().first(), salespeopleAnswer ? QStringLiteral("01|02") : QStringLiteral("01"));
        // After a salesperson failure nothing is out, so the spinner goes, the figures are marked
        // old and one error is raised.
        QCOMPARE(h.state.cargandoDatos(), salespeopleAnswer); // the spinner, for the new query alone
        QCOMPARE(h.state.cifrasViejas(), !salespeopleAnswer);
        QCOMPARE(fallo.size(), salespeopleAnswer ? 0 : 1);
    }

    // A salesperson choice stays over a change of branches; when none of it is in them, the note says so.
    void salespeopleOutsideTheBranches_data()
    {
        QTest::addColumn<QString>("chosen"); // codes as the dialog returns them
        QTest::addColumn<bool>("outside");
        // "%" is everyone and never counts as outside any branches.
        QTest::newRow("everybody") << "%" << false;
        QTest::newRow("one of them") << "V2" << false;
        // One known code is enough: V2 is in the new list, so the note stays empty.
        QTest::newRow("one of them, among others") << "V9|V2" << false;
        QTest::newRow("none of them") << "V9" << true;
        // Codes are trimmed around each "|" before they are compared, so " V8 | V9 " is still none
        // of V2.
        QTest::newRow("none, codes with blanks") << " V8 | V9 " << true;
    }
    void salespeopleOutsideTheBranches()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, outside);
        Home h;
        h.arranca();
        h.state.aplicaVendedores({chosen, QStringLiteral("Elegidos")});
        h.state.cambiaSucursal(1); // branches change; the choice stays
        // The new list holds only " V2 ", trimmed to V2 when compared with the choice.
        h.fuente.vendedoresPedidos.responde({vendedores{QStringLiteral(" V2 "), QStringLiteral("Luis"), false, true}});
        // The filter keeps the codes exactly as the dialog returned them, blanks included; only
        // the note reflects the comparison.
        QCOMPARE(h.state.filtroVendedores(), chosen);
        QCOMPARE(h.state.notaVendedores(), outside ? HomeState::kVendedoresFuera : QString());
    }

    void salespeopleReplacedAreAnnounced()
    {
        Home h;
        h.arranca();
        QSignalSpy cambio(&h.state, &HomeState::listaVendedoresCambio);
        // The tap by itself doesn't touch the salesperson list; it is replaced only when the new
        // answer arrives.
        h.state.cambiaSucursal(1);
        QCOMPARE(cambio.size(), 0);
        h.fuente.vendedoresPedidos.responde({vendedores{QStringLiteral("V7"), QStringLiteral("Eva"), true, true}});
        QCOMPARE(cambio.size(), 1);
        // The "%" entry for everyone is kept at the top, so one salesperson gives two entries.
        QCOMPARE(h.state.listaVendedores().size(), 2);
        QCOMPARE(h.state.listaVendedores()[1].persona.value(), QStringLiteral("V7"));
    }

    void datePickCountsOnlyChanges()
    {
        Home h;
        h.arranca();
        const QDate shown = h.state.fechaInicio().date();
        // The date shown is the UTC start date's; picking it again stores a local date and counts
        // as a change, sending a second query.
        h.state.cambiaFecha(HomeState::Campo::inicio, shown); // a local date replaces the UTC one: a change
        QVERIFY(h.state.cargandoDatos());
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), 2);
        // The same local date a second time is equal to the stored one, so no query is sent.
        h.state.cambiaFecha(HomeState::Campo::inicio, shown);
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), 2);
        // The end date held the start-up time of day, so picking its same day replaces it and
        // queries; the dates sent don't change.
        h.state.cambiaFecha(HomeState::Campo::termino, QDate(2025, 3, 3)); // the end held the time of day
        QCOMPARE(h.ultimaConsulta().mid(3), QStringList({"20250224", "20250303"}));
    }

    // Days whose midnight the clocks skip (in Santiago daylight saving
    // starts at 00:00) are picked and queried as any other day.
    void daysWithoutAMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // One row per zone; each must give the same queried days whatever the zone does at
        // midnight.
        for (const char* zone : {"America/Santiago", "America/Mexico_City", "America/Tijuana", "UTC"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void daysWithoutAMidnight()
    {
        QFETCH(QByteArray, zone);
        // The process's local time zone is this row's for the rest of the test.
        const ScopedTimeZone local(zone);
        // Santiago's clocks went from 23:59:59 to 01:00 as these days began.
        const QDate first(2023, 9, 3), second(2024, 9, 8);
        Home h;
        h.arranca();
        h.state.cambiaFecha(HomeState::Campo::inicio, second);
        // Three queries in all: start-up's, then one for each different day picked.
        h.state.cambiaFecha(HomeState::Campo::inicio, first); // one such day replaces another
        // fechaInicio must stay valid even in a zone where the picked day has no midnight.
        QVERIFY(h.state.fechaInicio().isValid());
        QCOMPARE(h.state.fechaInicio().date(), first);
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), 3);
        QCOMPARE(h.ultimaConsulta().mid(3), QStringList({"20230903", "20250303"}));
        // Picking the same day again is no change and queries nothing, in every zone.
        h.state.cambiaFecha(HomeState::Campo::inicio, first); // the same day again changes nothing
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), 3);

        // setReloj replaces the clock, so the common period below is counted from the injected
        // noon rather than the fixture's day.
        h.state.setReloj([] { return QDateTime(QDate(2024, 9, 10), QTime(12, 0), Qt::LocalTime); });
        // This week starts on its Sunday, two days before the injected day, and runs to that day.
        h.state.aplicaPeriodo(comparison::CommonPeriod::estaSemana); // from Sunday the 8th
        QVERIFY(h.state.fechaInicio().isValid());
        QCOMPARE(h.ultimaConsulta().mid(3), QStringList({"20240908", "20240910"}));
    }

    // Dates that disagree are never sent: the figures shown stay, marked old, and the user reads why;
    // a query still out for the dates before is superseded all the same.
    void datesOutOfOrderAreNotSent_data()
    {
        // The field is stored as an int so the rows can carry it; the test casts it back to
        // HomeState::Campo.
        QTest::addColumn<int>("campo"); // the field changed: HomeState::Campo
        QTest::addColumn<QDate>("elegida");
        QTest::addColumn<bool>("sent");
        QTest::newRow("end before start") << int(HomeState::Campo::termino) << QDate(2025, 2, 23) << false;
        QTest::newRow("start after end") << int(HomeState::Campo::inicio) << QDate(2025, 3, 4) << false;
        // Start and end on the same day is a valid range and is sent.
        QTest::newRow("same day") << int(HomeState::Campo::termino) << QDate(2025, 2, 24) << true;
        QTest::newRow("start on the end's day") << int(HomeState::Campo::inicio) << QDate(2025, 3, 3) << true;
    }
    void datesOutOfOrderAreNotSent()
    {
        QFETCH(int, campo);
        QFETCH(QDate, elegida);
        QFETCH(bool, sent);
        Home h;
        h.arranca();
        // Request 1 goes out for the current dates; whether or not the new date is sent, its
        // answer must be ignored.
        h.state.consultaDatos(); // "Consultar" for the old dates, still out when the date is picked
        QSignalSpy aviso(&h.state, &HomeState::aviso);
        // A date that leaves start after end sends nothing but still supersedes request 1.
        h.state.cambiaFecha(HomeState::Campo(campo), elegida);
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), sent ? 3 : 2);
        // Request 1's late answer is dropped in both cases, so no figures appear and the spinner
        // doesn't come back.
        h.fuente.resumenesPedidos.responde(1, {registro("Venta", 1, 1, 2)}); // its late answer changes nothing
        QVERIFY(h.state.listaDatos().isEmpty());
        QCOMPARE(h.state.cargandoDatos(), sent);
        // Refused dates leave the last figures shown marked old, and one notice explains why.
        QCOMPARE(h.state.cifrasViejas(), !sent);
        QCOMPARE(aviso.size(), sent ? 0 : 1);
        if (!sent)
            QCOMPARE(aviso[0][0].toString(), QStringLiteral("«Desde» no puede ser posterior a «Hasta»."));
        // The picked date is kept in its field even when the query is refused.
        QCOMPARE(h.state.fecha(HomeState::Campo(campo)).date(), elegida); // the field shows what was picked
    }

    // A failed start-up step waits for "Reintentar", which asks again from that step on.
    void startupRetriesFromTheFailedStep_data()
    {
        QTest::addColumn<bool>("branchesFail");
        QTest::newRow("branches") << true;
        QTest::newRow("salespeople") << false;
    }
    void startupRetriesFromTheFailedStep()
    {
        QFETCH(bool, branchesFail);
        Home h;
        // A saved choice of "02" lets the test see that a retry still restores it.
        h.fuente.guardado = QStringList{"02"};
        h.state.inicia();
        // No failure is flagged before any answer.
        QVERIFY(!h.state.falloInicio());
        if (branchesFail) {
            h.fuente.sucursalesPedidas.falla(QStringLiteral("El servidor rechazó la conexión."));
        } else {
            h.fuente.sucursalesPedidas.responde(ramas(kRamas));
            h.fuente.vendedoresPedidos.falla(QStringLiteral("El servidor rechazó la conexión."));
        }
        // A failure flags start-up as failed but keeps it loading, so the screen doesn't show an
        // empty table as if it had loaded.
        QVERIFY(h.state.falloInicio());
        QVERIFY(h.state.cargandoInicio());
        // cuenta counts requests still out; none was sent again after the failure.
        QCOMPARE(h.fuente.sucursalesPedidas.cuenta() + h.fuente.vendedoresPedidos.cuenta(), 0); // nothing on its own

        // The retry asks again from the failed step: the branches if they failed, otherwise only
        // the salespeople with the branches already in.
        h.state.reintentaInicio();
        QVERIFY(!h.state.falloInicio());
        QCOMPARE(h.fuente.sucursalesPedidas.argumentos.size(), branchesFail ? 2 : 1);
        QCOMPARE(h.fuente.vendedoresPedidos.argumentos.size(), branchesFail ? 0 : 2);
        if (branchesFail)
            h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        // Either way the salesperson request carries "02", the saved choice restored from the
        // branch answer.
        QCOMPARE(h.fuente.vendedoresPedidos.argumentos.last(), QStringList{"02"}); // the restored choice
        h.fuente.vendedoresPedidos.responde({});
        QVERIFY(!h.state.cargandoInicio());
        QCOMPARE(h.fuente.resumenesPedidos.cuenta(), 1);
        QCOMPARE(marcas(h.state.listaSucursales()), QStringLiteral("-x-"));
        // With start-up done a retry finds no failed step and asks for nothing.
        h.state.reintentaInicio(); // nothing failed: nothing to ask again
        QCOMPARE(h.fuente.sucursalesPedidas.argumentos.size(), branchesFail ? 2 : 1);
    }

    // The note under the table: when the figures were answered, in local time, and whether they are old.
    void updateNote_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // Each letter is one step in order: a summary answer, a summary failure, or a refused date
        // range.
        QTest::addColumn<QString>("steps"); // a = answered, f = failed, r = refused dates
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("rows");
        // The injected clock reads 16:42 UTC; each pair holds a zone and that time as the note
        // should show it.
        for (const auto& [zone, hora] : {std::pair{QByteArray("America/Mexico_City"), QStringLiteral("10:42")},
                                         std::pair{QByteArray("UTC"), QStringLiteral("16:42")}}) {
            // Row names are built from the zone and the case, so the same cases can appear for
            // both zones.
            const auto row
                = [&zone](const char* name) -> QTestData& { return QTest::addRow("%s, %s", zone.constData(), name); };
            // A figures answer is stamped with the clock at answer time, shown in local time.
            row("answered") << zone << "a"
                            << "Actualizado a las " + hora << 2;
            // After a later failure the note keeps the time of the figures still shown.
            row("answered, then failed") << zone << "af"
                                         << "No se pudo actualizar; cifras de las " + hora << 2;
            row("answered, then refused") << zone << "ar"
                                          << "No se pudo actualizar; cifras de las " + hora << 2;
            row("failed, then answered") << zone << "fa"
                                         << "Actualizado a las " + hora << 2;
        }
        // Before any summary answer the note is empty and no rows show.
        QTest::newRow("nothing yet") << QByteArray("UTC") << ""
                                     << "" << 0;
        // A failure or refusal with nothing shown yet gives the note with no time and the header
        // row alone.
        QTest::newRow("failed before any figures") << QByteArray("UTC") << "f"
                                                   << "No se pudo actualizar." << 1;
        QTest::newRow("refused before any figures") << QByteArray("UTC") << "r"
                                                    << "No se pudo actualizar." << 1;
    }
    void updateNote()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, steps);
        QFETCH(QString, note);
        QFETCH(int, rows);
        const ScopedTimeZone local(zone);
        Home h;
        // A fixed clock in UTC: the zone alone changes the time shown in the note.
        h.state.setReloj([] { return QDateTime(QDate(2025, 3, 3), QTime(16, 42), Qt::UTC); });
        h.state.inicia();
        h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        h.fuente.vendedoresPedidos.responde({});
        // The first step settles start-up's summary query, which is already out; each later 'a' or
        // 'f' needs a new query first.
        bool first = true;
        for (const QChar step : steps) {
            // A refusal comes from the date change itself, so no query is sent before it.
            if (!first && step != u'r')
                h.state.consultaDatos();
            first = false;
            if (step == u'a')
                h.fuente.resumenesPedidos.responde({datos{}});
            else if (step == u'f')
                h.fuente.resumenesPedidos.falla(QStringLiteral("Error de conexión"));
            else
                h.state.cambiaFecha(HomeState::Campo::termino, QDate(2025, 2, 1));
            // Whatever the step, nothing is left out, so the spinner must be off.
            QVERIFY(!h.state.cargandoDatos()); // no spinner after an answer, a failure or a refusal
        }
        // With one letter per step, "fa" ends on an answer, so the failure's note is replaced by
        // the new time.
        QCOMPARE(h.state.notaActualizacion(), note);
        QCOMPARE(filasMostradas(h.state.resumen()), rows); // the figures, or the header alone
    }

    void failuresKeepTheFlags()
    {
        Home h;
        QSignalSpy fallo(&h.state, &HomeState::fallo);
        h.state.inicia();
        // A branch failure raises one error and leaves start-up loading; the next step isn't
        // asked.
        h.fuente.sucursalesPedidas.falla(QStringLiteral("Error de conexión"));
        QCOMPARE(fallo.size(), 1);
        QVERIFY(h.state.cargandoInicio());
        QCOMPARE(h.fuente.vendedoresPedidos.cuenta(), 0);

        Home later;
        later.arranca();
        // A second query is sent by hand so that it is the one that fails.
        later.state.consultaDatos();
        later.fuente.resumenesPedidos.falla(QStringLiteral("Error de conexión"));
        QVERIFY(!later.state.cargandoDatos());
        // The failed query leaves the previous table, the header alone from start-up's empty
        // answer, in place and marked old.
        QCOMPARE(filasMostradas(later.state.resumen()), 1); // the previous (empty) table stays
        QVERIFY(later.state.cifrasViejas());
    }

    void noBranchesStopsStartup()
    {
        Home h;
        h.state.inicia();
        // An empty branch answer stops start-up: no salesperson request and no save, since there
        // is no branch to choose.
        h.fuente.sucursalesPedidas.responde({});
        QVERIFY(h.state.sinSucursales());
        QVERIFY(h.state.cargandoInicio());
        QCOMPARE(h.fuente.vendedoresPedidos.cuenta(), 0);
        // Nothing is written when there are no branches, so a later start finds nothing saved from
        // this one.
        QCOMPARE(h.fuente.escrituras, 0);
    }

    // While comparing, each query sends the earlier period's beside it, with the same filters.
    void comparisonRequests_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("queries"); // start, end of each request of the first query
        // The fixture starts on Monday 3 Mar 2025: Desde 24 Feb, Hasta 3 Mar (8 days).
        QTest::newRow("none saved") << QString() << QStringList{"20250224-20250303"};
        QTest::newRow("without comparing") << "ninguna" << QStringList{"20250224-20250303"};
        // An unknown saved choice is treated as no comparison.
        QTest::newRow("an unknown choice") << "siempre" << QStringList{"20250224-20250303"};
        // The period before has the same length, 8 days, and ends the day before Desde.
        QTest::newRow("the period before") << "anterior" << QStringList{"20250224-20250303", "20250216-20250223"};
        // A year earlier keeps the same calendar days and moves the year back by one.
        QTest::newRow("a year earlier") << "anio" << QStringList{"20250224-20250303", "20240224-20240303"};
    }
    void comparisonRequests()
    {
        QFETCH(QString, saved);
        QFETCH(QStringList, queries);
        Home h;
        h.fuente.comparacionGuardada = saved;
        h.state.inicia();
        h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        h.fuente.vendedoresPedidos.responde({});
        QStringList sent;
        for (const QStringList& args : h.fuente.resumenesPedidos.argumentos) {
            // Both requests of a pair share the branch, salesperson and client filters; only the
            // dates differ.
            QCOMPARE(args.mid(0, 3), QStringList({"01", "%", "%"}));
            sent << args[3] + u'-' + args[4];
        }
        QCOMPARE(sent, queries);
    }

    // Start-up's pair (requests 0 and 1, a year earlier) is still out when the user picks
    // "Semana anterior" (requests 2 and 3). Whatever order the answers come in, only the
    // newest pair reaches the screen; the older one's answers and failures go to the console.
    void newestPairWins_data()
    {
        // A step is the request index and a letter, "a" answered or "f" failed, except "sin",
        // which turns the comparison off.
        QTest::addColumn<QStringList>("steps"); // "2a" request 2 answers, "0f" request 0 fails, "sin": "Sin comparar"
        // Requests answer with totals 100, 50, 300 and 200, so 300 can only come from request 2,
        // the newest summary.
        QTest::addColumn<double>("total");      // of the figures shown; 0 for none
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QString>("note"); // about the comparison
        QTest::addColumn<int>("errors");   // "Error" dialogs
        QTest::addColumn<bool>("stale");   // "No se pudo actualizar"
        QTest::addColumn<int>("dropped");  // lines on the console
        const QString comparado
            = QStringLiteral("Comparado con el mismo periodo del año anterior: del 23 feb 2024 al 1 mar 2024");
        // The newest pair gives 300 against 200: (300 - 200) / 200 = 50 %, shown as a rise.
        const QStringList cambio{"▲ 50.0 %"};
        QTest::newRow("older first") << QStringList{"0a", "1a", "2a", "3a"} << 300.0 << cambio << comparado << 0
                                     << false << 2;
        QTest::newRow("newer first") << QStringList{"2a", "3a", "0a", "1a"} << 300.0 << cambio << comparado << 0
                                     << false << 2;
        QTest::newRow("the older comparison half last")
            << QStringList{"0a", "2a", "3a", "1a"} << 300.0 << cambio << comparado << 0 << false << 2;
        QTest::newRow("the comparison half late")
            << QStringList{"2a", "0a", "1a", "3a"} << 300.0 << cambio << comparado << 0 << false << 2;
        QTest::newRow("the comparison half first")
            << QStringList{"3a", "1a", "2a", "0a"} << 300.0 << cambio << comparado << 0 << false << 2;
        QTest::newRow("an older one failing")
            << QStringList{"0f", "2a", "1f", "3a"} << 300.0 << cambio << comparado << 0 << false << 2;
        QTest::newRow("older ones failing late")
            << QStringList{"2a", "3a", "1f", "0f"} << 300.0 << cambio << comparado << 0 << false << 2;
        // The newest summary failing drops its pair: no figures, one error, marked old, and three
        // answers discarded, request 3's with them.
        QTest::newRow("the newer one failing")
            << QStringList{"0a", "1a", "2f", "3a"} << 0.0 << QStringList{} << QString() << 1 << true << 3;
        // The newest comparison failing keeps the newest figures, with an empty change column and
        // a note.
        QTest::newRow("the newer comparison failing") << QStringList{"2a", "0a", "3f", "1a"} << 300.0 << QStringList{""}
                                                      << "No se pudo cargar la comparación" << 0 << false << 2;
        // The newest figures show at once while their comparison is still out, with a loading
        // note.
        QTest::newRow("waiting for the comparison")
            << QStringList{"2a", "0a"} << 300.0 << QStringList{""} << "Cargando la comparación…" << 0 << false << 1;
        // Turning the comparison off before any answers leaves only request 2 wanted, so requests
        // 1, 3 and 0 are discarded.
        QTest::newRow("\"Sin comparar\" before the answers")
            << QStringList{"sin", "1a", "2a", "3a", "0a"} << 300.0 << QStringList{""} << QString() << 0 << false << 3;
        QTest::newRow("\"Sin comparar\" while the comparison is out")
            << QStringList{"2a", "sin", "3a"} << 300.0 << QStringList{""} << QString() << 0 << false << 1;
        // Request 3 answered before "Sin comparar" is held waiting for its figures and isn't
        // logged as discarded; with the comparison off no change is shown.
        QTest::newRow("\"Sin comparar\" over a comparison held for its figures")
            << QStringList{"3a", "sin", "2a"} << 300.0 << QStringList{""} << QString() << 0 << false << 0;
    }
    void newestPairWins()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, total);
        QFETCH(QStringList, change);
        QFETCH(QString, note);
        QFETCH(int, errors);
        QFETCH(bool, stale);
        QFETCH(int, dropped);
        const ScopedTimeZone local("America/Mexico_City");
        Home h;
        h.fuente.comparacionGuardada = QStringLiteral("anio");
        // Same clock as the fixture's default, made explicit since the zone is set first.
        h.state.setReloj([] { return QDateTime(QDate(2025, 3, 3), QTime(15, 30), Qt::LocalTime); });
        h.state.inicia();
        h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        h.fuente.vendedoresPedidos.responde({});
        // The week before is Sunday to Saturday, which puts Desde at the 23rd and adds requests 2
        // and 3.
        h.state.aplicaPeriodo(comparison::CommonPeriod::semanaAnterior);
        QCOMPARE(h.fuente.resumenesPedidos.cuenta(), 4);
        QCOMPARE(h.fuente.resumenesPedidos.argumentos[2].mid(3), QStringList({"20250223", "20250301"}));
        const QList<QList<datos>> answers{{registro("Venta", 10, 90, 100)},
                                          {registro("Venta", 10, 40, 50)},
                                          {registro("Venta", 30, 270, 300)},
                                          {registro("Venta", 20, 180, 200)}};
        QSignalSpy fallo(&h.state, &HomeState::fallo);
        // Discarded answers and failures are written to stderr; the captured text counts them.
        CapturedOutput console(stderr);
        bool newestAnswered = false;
        for (const QString& step : steps) {
            if (step == QLatin1String("sin")) {
                h.state.cambiaComparacion(HomeState::Comparacion::ninguna);
                continue;
            }
            // llega answers or fails the request named by the step, and newestAnswered turns true
            // once it reports request 2.
            const int n = h.fuente.resumenesPedidos.llega(step, [&](int request) { return answers[request]; });
            newestAnswered = newestAnswered || n == 2;
            // The spinner follows request 2 alone: the comparison half and the older pair never
            // hold it up.
            QCOMPARE(h.state.cargandoDatos(), !newestAnswered); // the spinner stays for the newest query alone
        }
        QCOMPARE(console.text().count("Descartada: "), dropped);
        // "Desde" and "Hasta" and the figures under them are the same query's.
        QCOMPARE(h.state.fechaInicio().date(), QDate(2025, 2, 23));
        QCOMPARE(h.state.listaDatos().isEmpty() ? 0.0 : h.state.listaDatos().first().valor_total.value(), total);
        QCOMPARE(cambios(h.state.resumen()), change);
        QCOMPARE(h.state.notaComparacion(), note);
        QCOMPARE(fallo.size(), errors);
        QCOMPARE(h.state.cifrasViejas(), stale);
    }

    // Several branch taps in a row: only the newest salesperson list counts, and only it queries the summary.
    void newestSalespeopleWin_data() { arrivalOrders(1, 2); } // after start-up's request 0
    void newestSalespeopleWin()
    {
        QFETCH(QStringList, steps);
        Home h;
        h.arranca();
        // Two taps in a row send salesperson requests 1 and 2; only 2 is for the branches now
        // ticked.
        h.state.cambiaSucursal(1);
        h.state.cambiaSucursal(2);
        QSignalSpy fallo(&h.state, &HomeState::fallo);
        CapturedOutput console(stderr);
        const QList<QList<vendedores>> answers{{},
                                               {vendedores{QStringLiteral("V1"), QStringLiteral("Ana"), false, true}},
                                               {vendedores{QStringLiteral("V2"), QStringLiteral("Luis"), false, true}}};
        for (const QString& step : steps)
            h.fuente.vendedoresPedidos.llega(step, [&](int n) { return answers[n]; });
        // Request 1's answer is discarded and logged, whether it comes before or after request
        // 2's.
        QCOMPARE(console.text().count("Descartada: "), 1);
        QCOMPARE(fallo.size(), 0);
        QCOMPARE(h.state.listaVendedores().size(), 2);
        QCOMPARE(h.state.listaVendedores()[1].persona.value(), QStringLiteral("V2"));
        // Only the newest list sends a summary query, so there are two in all: start-up's and this
        // one.
        QCOMPARE(h.fuente.resumenesPedidos.argumentos.size(), 2); // start-up's and the newest list's
        QCOMPARE(h.ultimaConsulta().first(), QStringLiteral("01|02|03"));
    }

    // A failed earlier period shows the figures without it and a note, and raises no "Error";
    // a failed summary drops its pair, whatever the earlier period answers.
    void failuresOfAPair_data()
    {
        // Uppercase is request 0, the summary; lowercase is request 1, the earlier period.
        QTest::addColumn<QString>("steps"); // in order: A/a summary/earlier answered, F/f failed
        QTest::addColumn<int>("rows");      // filasCambiaron
        QTest::addColumn<int>("errors");    // fallo
        QTest::addColumn<int>("quiet");     // falloAnterior
        QTest::addColumn<QString>("note");
        const QString sinComparacion = QStringLiteral("No se pudo cargar la comparación");
        // An earlier-period failure raises falloAnterior rather than fallo, and the figures still
        // show with a note.
        QTest::newRow("earlier fails after") << "Af" << 1 << 0 << 1 << sinComparacion;
        QTest::newRow("earlier fails first") << "fA" << 1 << 0 << 1 << sinComparacion;
        QTest::newRow("summary fails first") << "Fa" << 1 << 1 << 0 << QString();
        QTest::newRow("summary fails after") << "aF" << 1 << 1 << 0 << QString();
        // When both fail the summary's failure decides: one error and no comparison note, while
        // falloAnterior still fires once.
        QTest::newRow("both fail") << "fF" << 1 << 1 << 1 << QString();
    }
    void failuresOfAPair()
    {
        QFETCH(QString, steps);
        QFETCH(int, rows);
        QFETCH(int, errors);
        QFETCH(int, quiet);
        QFETCH(QString, note);
        Home h;
        h.fuente.comparacionGuardada = QStringLiteral("anio");
        h.state.inicia();
        h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        h.fuente.vendedoresPedidos.responde({});
        QSignalSpy filas(&h.state, &HomeState::filasCambiaron);
        QSignalSpy fallo(&h.state, &HomeState::fallo);
        QSignalSpy falloAnterior(&h.state, &HomeState::falloAnterior);
        for (const QChar step : steps) {
            // Case picks the request: uppercase is 0, the summary, lowercase is 1, the earlier
            // period.
            const int n = step.isUpper() ? 0 : 1;
            if (step.toLower() == u'a')
                h.fuente.resumenesPedidos.responde(n, {registro("Venta", 1, 1, 2)});
            else
                h.fuente.resumenesPedidos.falla(n, QStringLiteral("Error de conexión"));
        }
        // The table is refreshed exactly once per pair, with figures or with the header alone.
        QCOMPARE(filas.size(), rows); // the figures, or the header alone after the summary failed
        QCOMPARE(fallo.size(), errors);
        QCOMPARE(falloAnterior.size(), quiet);
        QCOMPARE(h.state.notaComparacion(), note);
        QVERIFY(!h.state.cargandoDatos());
        // Six columns in every row of this test, since no case has both halves answered.
        QCOMPARE(h.state.resumen().columnCount(), 6); // no "Cambio" without the earlier figures
    }

    // Over 366 days the year before would overlap the period: it is not asked, and the note says why.
    void longPeriodsHaveNoYearEarlier_data()
    {
        QTest::addColumn<QString>("comparacion");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<QString>("note");
        // kPeriodoLargo is the note expected when the year-earlier half is not asked.
        const QString largo = HomeState::kPeriodoLargo;
        // Hasta stays on 3 Mar 2025.
        QTest::newRow("a year earlier, 366 days")
            << "anio" << QDate(2024, 3, 3) << QStringList{"20240303-20250303", "20230303-20240303"}
            << "Comparado con el mismo periodo del año anterior: del 3 mar "
               "2023 al 3 mar 2024";
        // One more day makes 367, so only the period itself is asked.
        QTest::newRow("a year earlier, 367 days")
            << "anio" << QDate(2024, 3, 2) << QStringList{"20240302-20250303"} << largo;
        QTest::newRow("a year earlier, from 2023")
            << "anio" << QDate(2023, 1, 1) << QStringList{"20230101-20250303"} << largo;
        // The period before has no such limit: 793 days ending the day before Desde, so it starts
        // 793 days back.
        QTest::newRow("the period before, from 2023")
            << "anterior" << QDate(2023, 1, 1) << QStringList{"20230101-20250303", "20201030-20221231"}
            << "Comparado con el periodo anterior: del 30 oct 2020 al 31 dic 2022";
    }
    void longPeriodsHaveNoYearEarlier()
    {
        QFETCH(QString, comparacion);
        QFETCH(QDate, desde);
        QFETCH(QStringList, queries);
        QFETCH(QString, note);
        Home h;
        h.fuente.comparacionGuardada = comparacion;
        h.arranca();
        // Resets the recorder, so only the date change's requests are listed below.
        h.fuente.resumenesPedidos = {};
        h.state.cambiaFecha(HomeState::Campo::inicio, desde);
        QStringList sent;
        for (const QStringList& args : h.fuente.resumenesPedidos.argumentos)
            sent << args[3] + u'-' + args[4];
        QCOMPARE(sent, queries);
        // Answers whatever is still out, one request or a pair, until none remains.
        while (h.fuente.resumenesPedidos.cuenta())
            h.fuente.resumenesPedidos.responde({registro("Venta", 1, 1, 2)});
        QVERIFY(!h.state.cargandoDatos());
        QCOMPARE(h.state.notaComparacion(), note);
        // A seventh column, "Cambio", appears only when the earlier half was asked and answered.
        QCOMPARE(h.state.resumen().columnCount(), queries.size() == 1 ? 6 : 7);

        // Turning the comparison off also clears the long-period note.
        h.state.cambiaComparacion(HomeState::Comparacion::ninguna); // nothing to explain any more
        QVERIFY(h.state.notaComparacion().isEmpty());
    }

    // The choice is saved as it changes; "Sin comparar" drops the column without asking again.
    void comparisonChoice()
    {
        Home h;
        h.arranca();
        // A new comparison is saved at once and sends a fresh pair.
        h.state.cambiaComparacion(HomeState::Comparacion::anio);
        QCOMPARE(h.fuente.comparacionGuardada, QStringLiteral("anio"));
        QVERIFY(h.state.cargandoDatos());
        QCOMPARE(h.fuente.resumenesPedidos.cuenta(), 2);
        h.fuente.resumenesPedidos.responde({registro("Venta", 1, 1, 2)});
        h.fuente.resumenesPedidos.responde({});
        QCOMPARE(h.state.resumen().headerData(6, Qt::Horizontal).toString(), QStringLiteral("Cambio"));
        // The earlier half answered with no records, so the concept has nothing to compare and
        // reads "nuevo".
        QCOMPARE(cambios(h.state.resumen()), QStringList{"nuevo"}); // a concept the earlier answer lacks

        // Turning the comparison off is saved and sends nothing; the figures already shown stay
        // and lose their column.
        h.state.cambiaComparacion(HomeState::Comparacion::ninguna);
        QCOMPARE(h.fuente.comparacionGuardada, QStringLiteral("ninguna"));
        QCOMPARE(h.fuente.resumenesPedidos.cuenta(), 0);
        QVERIFY(!h.state.cargandoDatos());
        QCOMPARE(h.state.resumen().columnCount(), 6);
        QCOMPARE(filasMostradas(h.state.resumen()), 2); // the same figures
        QVERIFY(h.state.notaComparacion().isEmpty());
        h.state.consultaDatos();
        // After that each query is a single request again.
        QCOMPARE(h.fuente.resumenesPedidos.cuenta(), 1);
    }

    // A common period sets both dates from the local calendar day of the clock and queries once.
    void commonPeriodQueriesOnce_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("comparacion");
        QTest::addColumn<QStringList>("queries");
        // Friday 18 Dec 2026 05:30 UTC is still Thursday the 17th in Mexico City and Tijuana.
        const QDateTime friday(QDate(2026, 12, 18), QTime(5, 30), Qt::UTC);
        const int estaSemana = int(comparison::CommonPeriod::estaSemana);
        QTest::newRow("Mexico City, Thursday night") << QByteArray("America/Mexico_City") << friday << estaSemana
                                                     << "ninguna" << QStringList{"20261213-20261217"};
        QTest::newRow("Tijuana, Thursday night")
            << QByteArray("America/Tijuana") << friday << estaSemana << "ninguna" << QStringList{"20261213-20261217"};
        // In UTC it is already Friday: this week is Sunday to Friday, six days, so the period
        // before is the six days before that Sunday.
        QTest::newRow("UTC, Friday morning") << QByteArray("UTC") << friday << estaSemana << "anterior"
                                             << QStringList{"20261213-20261218", "20261207-20261212"};
        // 1 Jan 2027 00:30 in Mexico City.
        const QDateTime newYear(QDate(2027, 1, 1), QTime(6, 30), Qt::UTC);
        QTest::newRow("Mexico City, 1 Jan, last month")
            << QByteArray("America/Mexico_City") << newYear << int(comparison::CommonPeriod::mesAnterior) << "anio"
            << QStringList{"20261201-20261231", "20251201-20251231"};
        // In Tijuana it is still the last day of the year, so year to date runs through that day.
        QTest::newRow("Tijuana, still 31 Dec, year to date")
            << QByteArray("America/Tijuana") << newYear << int(comparison::CommonPeriod::anioALaFecha) << "ninguna"
            << QStringList{"20260101-20261231"};
    }
    void commonPeriodQueriesOnce()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(int, entry);
        QFETCH(QString, comparacion);
        QFETCH(QStringList, queries);
        const ScopedTimeZone local(zone);
        Home h;
        h.fuente.comparacionGuardada = comparacion;
        // The clock returns the row's instant; the local zone set above decides which calendar day
        // it falls on.
        h.state.setReloj([now] { return now; });
        h.state.inicia();
        h.fuente.sucursalesPedidas.responde(ramas(kRamas));
        h.fuente.vendedoresPedidos.responde({});
        h.fuente.resumenesPedidos = {};
        QSignalSpy cambio(&h.state, &HomeState::cambio);
        h.state.aplicaPeriodo(comparison::CommonPeriod(entry));
        QVERIFY(h.state.cargandoDatos());
        QStringList sent;
        for (const QStringList& args : h.fuente.resumenesPedidos.argumentos)
            sent << args[3] + u'-' + args[4];
        QCOMPARE(sent, queries);
        QCOMPARE(h.state.fechaInicio().date().toString(QStringLiteral("yyyyMMdd")) + u'-'
                     + h.state.fechaTermino().date().toString(QStringLiteral("yyyyMMdd")),
                 queries.first());
        // Both dates change in one step, so one cambio signal and one query, never one per date.
        QCOMPARE(cambio.size(), 1); // both dates in one step
        QStringList inForce;        // the menu's ticks
        // Only the period just applied reads as in force, so the menu ticks one entry.
        for (const comparison::CommonPeriod other : comparison::commonPeriods())
            if (h.state.periodoVigente(other))
                inForce << comparison::label(other);
        QCOMPARE(inForce, QStringList{comparison::label(comparison::CommonPeriod(entry))});
    }

    void chartArguments()
    {
        Home h;
        h.arranca();
        // concepto is empty before any summary answer.
        QVERIFY(!h.state.concepto(0));
        h.state.consultaDatos();
        datos fila;
        // Padded on purpose: concepto returns the trimmed name.
        fila.concepto = QStringLiteral("  Ventas ");
        h.fuente.resumenesPedidos.responde({fila});
        QCOMPARE(h.state.concepto(0).value_or(QStringLiteral("none")), QStringLiteral("Ventas"));
        QVERIFY(!h.state.concepto(1));
        // Rows past the last record, and -1, give no concept rather than a row of another record.
        QVERIFY(!h.state.concepto(-1));
    }
};

// Runs the slots with a non-GUI application object; the branch model needs none.
QTEST_GUILESS_MAIN(HomeStateTest)
#include "tst_home_state.moc"
