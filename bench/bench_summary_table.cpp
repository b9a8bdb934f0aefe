// A long summary as the user meets it: two answers of 250,000 records each
// (the period and the earlier one it is compared with, the earlier in reverse
// order so that no concept stands at its place) reach the home screen's state,
// and the table on screen fills. Measured from the first answer's arrival to
// the filled table with "Cambio" in it: the longest stall of the event loop
// (the longest gap of a 1 ms timer), the time, and the peak resident memory
// above the moment before the answers arrived (the records they were read
// into already exist then, as they do when the reading thread hands them
// over); then the same stall for a jump to the last row. Each stall is given
// in the interface thread's own processor time too, which the other processes
// of a busy machine cannot lengthen.
//
//   bench_summary_table [RECORDS]
#include "screens/home/logic/home_state.h"
#include "screens/home/summary_table.h"
#include "stall_meter.h"
#include "support/scripted_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Kilobytes of a /proc/self/status field.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts counting the peak resident memory afresh from now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QList<datos> answer(int count, double scale)
{
    QList<datos> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(datos{QStringLiteral("Concepto de venta número %1").arg(i), 1234.5 * scale * (i + 1), 45.6,
                          -2.5 * scale, 54.4, 1232 * scale * (i + 1)});
    return list;
}

// The answer's size as the backend sends it: the "ventas" array of these records.
qint64 jsonBytes(const QList<datos>& list)
{
    qint64 bytes = 14;
    for (const datos& d : list)
        bytes += QStringLiteral(R"({"orden":1,"concepto":"%1","valor_app":%2,"valor_tradicional":%3,)"
                                R"("valor_total":%4,"porcentaje_app":%5,"porcentaje_tradicional":%6},)")
                     .arg(*d.concepto)
                     .arg(*d.valor_app, 0, 'f', 2)
                     .arg(*d.valor_tradicional, 0, 'f', 2)
                     .arg(*d.valor_total, 0, 'f', 2)
                     .arg(*d.porcentaje_app, 0, 'f', 2)
                     .arg(*d.porcentaje_tradicional, 0, 'f', 2)
                     .toUtf8()
                     .size();
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 250000;

    ScriptedSource fuente;
    HomeState state(fuente);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* table = new SummaryTable(state.modeloResumen(), QColor(0xFD, 0xB8, 0x13), QColor(0x39, 0xD2, 0xC0));
    layout->addWidget(table);
    layout->addStretch(1);
    window.resize(1280, 900);
    table->setAlturaMaxima(900 - 24);
    window.show();

    state.cambiaComparacion(HomeState::Comparacion::anterior);
    state.inicia();
    fuente.sucursalesPedidas.responde({sucursales{QStringLiteral("01"), QStringLiteral("Centro"), false}});
    fuente.vendedoresPedidos.responde({});
    if (fuente.resumenesPedidos.cuenta() != 2) {
        std::fprintf(stderr, "expected the summary and the earlier period's to be asked\n");
        return 1;
    }
    waitFor([] { return false; }, 200); // the window settles

    const long emptyKb = statusKb("VmRSS:");
    QList<datos> now = answer(count, 1);
    QList<datos> before = answer(count, 0.9);
    std::reverse(before.begin(), before.end());
    const qint64 bytes = jsonBytes(now);
    const long baseKb = statusKb("VmRSS:");
    resetPeak();

    StallMeter stall;
    QElapsedTimer clock;
    stall.start();
    clock.start();
    QTimer::singleShot(0, &window, [&] { fuente.resumenesPedidos.responde(std::move(now)); });
    QTimer::singleShot(0, &window, [&] { fuente.resumenesPedidos.responde(std::move(before)); });
    const SummaryModel& model = state.resumen();
    const bool filled = waitFor(
        [&] { return fuente.resumenesPedidos.cuenta() == 0 && model.rowCount() == count && !model.emparejando(); },
        60000);
    const qint64 toFilled = clock.elapsed();
    waitFor([] { return false; }, 100); // painted
    stall.stop();
    const double arrivalCpu = stall.cpu();
    const qint64 arrivalWall = stall.wall();
    const long peakKb = statusKb("VmHWM:");
    if (!filled || model.index(0, SummaryModel::cambio).data().toString().isEmpty()) {
        std::fprintf(stderr, "the table did not fill\n");
        return 1;
    }

    stall.start();
    table->scrollToBottom();
    waitFor([] { return false; }, 100);
    stall.stop();

    std::printf("records                 %d per answer, two answers (%.1f MB of JSON each)\n", count, bytes / 1e6);
    std::printf("answers to filled table %lld ms\n", static_cast<long long>(toFilled));
    std::printf("longest stall           %.1f ms of the thread's processor time, %lld ms on the wall clock "
                "(goal: 50 ms at most)\n",
                arrivalCpu, static_cast<long long>(arrivalWall));
    std::printf("peak memory above start %.1f MB (goal: %.1f MB, 3 x one answer); the two answers' records "
                "themselves %.1f MB\n",
                (peakKb - baseKb) / 1024.0, 3 * bytes / 1048576.0, (baseKb - emptyKb) / 1024.0);
    std::printf("jump to the last row    %.1f ms longest stall (processor), %lld ms (wall)\n", stall.cpu(),
                static_cast<long long>(stall.wall()));
    return 0;
}
