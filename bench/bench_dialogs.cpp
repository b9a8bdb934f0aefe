// The selection dialogs in their sheet over a window on the offscreen
// platform: a search answer of 50,000 clients appended and drawn, the dialog
// opened over such a list and scrolled through it, and one keystroke of the
// salesperson filter over 5,000 salespeople, each measured up to the end of
// the layout and paint that it causes; and the branch drop-down from the
// branch answer to its drawn popup, and one tick in it.
#include "screens/home/bottom_sheet.h"
#include "screens/home/branch_dropdown.h"
#include "screens/home/logic/branch_list_model.h"
#include "screens/home/logic/home_state.h"
#include "screens/selection/check_list_view.h"
#include "screens/selection/logic/clientes_list_model.h"
#include "screens/selection/search_field.h"
#include "screens/selection/selecciona_cliente.h"
#include "screens/selection/selecciona_vendedor.h"

#include <benchmark/benchmark.h>

#include "support/scripted_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QTest>

namespace {

// The client dialog's source: these measures start no search.
ScriptedSource nadie;

// Ten first names, picked by (i / 256) % 10 in nombre, so this word changes only every 256
// indices.
const char* const kFirst[]
    = {"JOSÉ", "MARÍA", "JUAN", "ANA", "LUIS", "GUADALUPE", "FRANCISCO", "ROSA", "MIGUEL", "PEÑA"};
// Sixteen surnames, picked twice in nombre: by i % 16 and by (i / 16) % 16.
const char* const kLast[] = {"HERNÁNDEZ", "GARCÍA", "MARTÍNEZ", "LÓPEZ", "GONZÁLEZ", "PÉREZ",   "RODRÍGUEZ", "SÁNCHEZ",
                             "RAMÍREZ",   "CRUZ",   "FLORES",   "GÓMEZ", "MORALES",  "VÁZQUEZ", "REYES",     "JIMÉNEZ"};

// Builds "SURNAME SURNAME FIRST i" from the tables. For i = 300: 300 % 16 = 12 gives MORALES, 300
// / 16 = 18 and 18 % 16 = 2 gives MARTÍNEZ, 300 / 256 = 1 gives MARÍA, so the result is "MORALES
// MARTÍNEZ MARÍA 300". The trailing number keeps every name distinct even where the words repeat.
QString nombre(int i)
{
    return QString::fromUtf8(kLast[i % 16]) + u' ' + QString::fromUtf8(kLast[(i / 16) % 16]) + u' '
        + QString::fromUtf8(kFirst[(i / 256) % 10]) + u' ' + QString::number(i);
}

// A client answer of count records with codes from 100000 upward, each name followed by two spaces
// and each flag false.
QList<clientes> respuesta(int count)
{
    QList<clientes> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(clientes{100000 + i, nombre(i) + QStringLiteral("  "), false});
    return list;
}

// A window with the dialog risen in its sheet.
struct Ventana {
    QWidget window;
    // Sized and shown before any sheet is presented, so the dialogs are laid out and painted
    // against a real window size on the offscreen platform.
    Ventana()
    {
        window.resize(800, 700);
        window.show();
    }
    // Processes events in 5 ms slices while the panel's top is below a quarter of the window
    // height plus one pixel (y > 176 for the 700-pixel window), then drains. Timing therefore
    // starts with the sheet at rest rather than during its rise.
    void settle(BottomSheet* sheet)
    {
        while (sheet->panel()->y() > window.height() / 4 + 1)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        drain();
    }
    // Sends the posted events first, then processes whatever they produced, so a measured step
    // ends only after the layout and paint it causes.
    static void drain()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

void appendAndShow50000Clients(benchmark::State& state)
{
    const QList<clientes> answer = respuesta(50000);
    SharedList<clientes> lista{{clientes{0, QStringLiteral("Todos"), true}}};
    Ventana ventana;
    auto* dialog = new SeleccionaCliente(nadie, QStringLiteral("01"), lista);
    ventana.settle(BottomSheet::present(dialog, &ventana.window));
    // Relies on the list view's model being a ClientesListModel.
    auto* model = static_cast<ClientesListModel*>(dialog->vista()->model());
    for (auto _ : state) {
        // Clearing the old rows, drawing the emptied list and copying the answer all happen
        // paused, so only the append and its redraw are timed.
        state.PauseTiming();
        model->limpiaLista();
        Ventana::drain();
        QList<clientes> fresh = answer;
        fresh.detach(); // an answer owns its records, as one straight from the backend does
        state.ResumeTiming();
        model->agrega(std::move(fresh));
        Ventana::drain();
    }
    // The row count after the last append, reported as a check on what was drawn.
    state.counters["rows"] = double(model->rowCount());
}

// Times building the dialog, presenting its sheet and the first drain over 50,000 clients. settle
// is not called, so the sheet's rise animation is not waited for.
void open50000Clients(benchmark::State& state)
{
    SharedList<clientes> lista{{clientes{0, QStringLiteral("Todos"), true}}};
    lista.items.append(respuesta(50000));
    Ventana ventana;
    for (auto _ : state) {
        auto* dialog = new SeleccionaCliente(nadie, QStringLiteral("01"), lista);
        BottomSheet* sheet = BottomSheet::present(dialog, &ventana.window);
        Ventana::drain();
        state.PauseTiming();
        // Teardown happens while paused and is drained, so the next iteration starts from a window
        // with no sheet.
        delete sheet;
        Ventana::drain();
        state.ResumeTiming();
    }
}

// Measures one scroll from one end of the 50,000-row list to the other, plus the paint it causes.
void scroll50000Clients(benchmark::State& state)
{
    SharedList<clientes> lista{{clientes{0, QStringLiteral("Todos"), true}}};
    lista.items.append(respuesta(50000));
    Ventana ventana;
    auto* dialog = new SeleccionaCliente(nadie, QStringLiteral("01"), lista);
    ventana.settle(BottomSheet::present(dialog, &ventana.window));
    QScrollBar* bar = dialog->vista()->verticalScrollBar();
    // Flips every iteration: the first jump goes to the maximum, the next back to the minimum, and
    // so on.
    bool bottom = false;
    for (auto _ : state) {
        bottom = !bottom;
        bar->setValue(bottom ? bar->maximum() : bar->minimum()); // end to end, one jump
        Ventana::drain();
    }
}

void keystrokeOver5000Salespeople(benchmark::State& state)
{
    SharedList<vendedores> lista{{vendedores{QStringLiteral("%"), QStringLiteral("Todos"), true, true}}};
    for (int i = 0; i < 5000; ++i)
        lista.items.append(vendedores{QStringLiteral("V%1").arg(i), nombre(i), true, true});
    Ventana ventana;
    auto* dialog = new SeleccionaVendedor(lista);
    ventana.settle(BottomSheet::present(dialog, &ventana.window));
    SearchField* field = dialog->campoBusqueda();
    field->setFocus();
    // Typing "ana" a key at a time, then erasing it: each iteration is one keystroke.
    const QString word = QStringLiteral("ana");
    // Cycles 0 to 5. Steps 0 to 2 type 'a', 'n' and 'a', and steps 3 to 5 send three backspaces,
    // so the field is empty again after each cycle.
    int step = 0;
    for (auto _ : state) {
        const bool typing = step < word.size();
        // The letter keys are consecutive from Qt::Key_A. For 'n', 110 - 97 = 13 gives Key_N. A
        // typed key carries its letter as text, and a backspace carries empty text.
        QKeyEvent press(QEvent::KeyPress, typing ? Qt::Key_A + (word[step].unicode() - 'a') : Qt::Key_Backspace,
                        Qt::NoModifier, typing ? QString(word[step]) : QString());
        // sendEvent delivers synchronously to the field, and drain then flushes the filtering,
        // layout and paint it triggered.
        QCoreApplication::sendEvent(field, &press);
        Ventana::drain();
        step = (step + 1) % (2 * word.size());
    }
    // Sets the whole word whatever step the loop stopped on, so the counter is always read with
    // "ana" in the field.
    field->setText(word);
    state.counters["shown_after_ana"] = double(dialog->vista()->model()->rowCount());
}

// The drop-down wired to the state as the home page wires it. Each phase runs
// on the main thread without a break, so its time bounds the longest stall.
void branchAnswerToOpenDropDown(benchmark::State& state)
{
    // The number of branches in the answer: 30 or 100,000, per the registrations below.
    const int count = int(state.range(0));
    QList<sucursales> answer;
    answer.reserve(count);
    for (int i = 0; i < count; ++i)
        answer.append(sucursales{QString::number(i), QStringLiteral(" Sucursal %1 ").arg(i), false});
    // Maximum and running totals per phase across iterations. The framework's own time covers all
    // three phases together.
    double answerMs = 0, openMs = 0, tickMs = 0, openTotalMs = 0, tickTotalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Everything is rebuilt each iteration while paused, so no list, popup or connection
        // carries over from an earlier iteration.
        ScriptedSource source;
        HomeState home(source);
        QWidget window;
        window.resize(800, 600);
        auto* dropDown = new BranchDropDown(&window);
        dropDown->setGeometry(100, 20, 300, 50);
        dropDown->setModel(new BranchListModel(home, &home));
        // The lambda captures dropDown and home by reference. Both live until the end of this
        // iteration.
        QObject::connect(&home, &HomeState::cambio, dropDown, [&] { dropDown->setFaceText(home.textoSucursales()); });
        QObject::connect(dropDown, &BranchDropDown::entryTapped, &home, &HomeState::cambiaSucursal);
        window.show();
        home.inicia();
        Ventana::drain();
        QList<sucursales> fresh = answer;
        fresh.detach();
        QElapsedTimer clock;
        state.ResumeTiming();

        // Phase one: the branch answer arrives and the page absorbs it, up to the end of the
        // drain.
        clock.start();
        source.sucursalesPedidas.responde(std::move(fresh));
        Ventana::drain();
        answerMs = std::max(answerMs, clock.nsecsElapsed() / 1e6);

        // Phase two: a click on the drop-down, up to its drawn popup.
        clock.start();
        QTest::mouseClick(dropDown, Qt::LeftButton);
        Ventana::drain();
        openMs = std::max(openMs, clock.nsecsElapsed() / 1e6);
        openTotalMs += clock.nsecsElapsed() / 1e6;

        clock.start();
        // Phase three: Down then Space in the popup's list, the single tick that the check below
        // expects to have selected entry 1.
        QTest::keyClick(dropDown->entriesList(), Qt::Key_Down);
        QTest::keyClick(dropDown->entriesList(), Qt::Key_Space);
        Ventana::drain();
        tickMs = std::max(tickMs, clock.nsecsElapsed() / 1e6);
        tickTotalMs += clock.nsecsElapsed() / 1e6;

        state.PauseTiming();
        // Ends the run with an error unless the popup is visible and home's branch list has entry
        // 1 selected. This keeps the timings from standing for a drop-down that did nothing.
        if (!dropDown->entriesPopup()->isVisible() || !home.listaSucursales().value(1).seleccionada)
            state.SkipWithError("the drop-down did not open or tick");
        dropDown->entriesPopup()->close();
        Ventana::drain();
        state.ResumeTiming();
    }
    state.counters["answer_ms_max"] = answerMs;
    state.counters["open_ms_max"] = openMs;
    state.counters["tick_ms_max"] = tickMs;
    // Means divide by the iteration count, while the maxima above keep the single worst stall.
    state.counters["open_ms_mean"] = openTotalMs / double(state.iterations());
    state.counters["tick_ms_mean"] = tickTotalMs / double(state.iterations());
}

} // namespace

// UseRealTime reports wall-clock time, which includes event processing and painting and not just
// this thread's processor time.
BENCHMARK(branchAnswerToOpenDropDown)->Arg(30)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(appendAndShow50000Clients)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(open50000Clients)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scroll50000Clients)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(keystrokeOver5000Salespeople)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose one, so the benchmarks run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark runs, because every widget above needs a QApplication.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Exits with status 1 if an argument is left that the framework did not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
