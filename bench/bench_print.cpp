// Long printed reports: the summary of 100,000 records, and of 200 records
// whose concepts are 10 kB each, laid out on Letter paper and written as PDF.
// For each: the time to build the report from the summary's rows, the time to
// write the PDF (pagination and drawing) and its pages, the longest stall of
// the screen's thread while the PDF is written on a worker thread, as
// "Guardar como PDF" does (the longest gap of a 1 ms timer), and the time from
// "Imprimir" to the preview's first page.
//
//   bench_print [summary|names]
#include "print/report.h"
#include "screens/home/logic/summary_model.h"
#include "screens/home/logic/summary_report.h"
#include "widgets/print_actions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>

namespace {

QList<datos> records(int count, int nameBytes)
{
    QList<datos> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("Concepto %1").arg(i);
        while (name.size() < nameBytes)
            name += QStringLiteral(" venta de temporada");
        list.append(datos{name, 1234.5 * (i + 1), 45.6, -2.5, 54.4, 1232.0 * (i + 1)});
    }
    return list;
}

void measure(const char* label, int count, int nameBytes)
{
    SummaryModel resumen(Qt::white, Qt::gray);
    resumen.muestra(records(count, nameBytes));
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7),
                             QPageLayout::Millimeter);

    QElapsedTimer clock;
    clock.start();
    const report::Report informe = informeResumen(resumen, {{QStringLiteral("Sucursal"), QStringLiteral("Centro")}},
                                                  QDateTime::currentDateTime(), QColor(0xFD, 0xB8, 0x13));
    const qint64 built = clock.elapsed();

    // On a worker thread, the screen's thread counting its longest gap meanwhile.
    int pages = 0;
    qint64 longest = 0;
    QElapsedTimer gap;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    QFutureWatcher<std::optional<QString>> watcher;
    QByteArray bytes;
    clock.restart();
    gap.start();
    tick.start(1);
    watcher.setFuture(QtConcurrent::run([&] {
        return report::pdf(informe, letter, &bytes, [&pages](int done, int) {
            pages = done;
            return true;
        });
    }));
    while (!watcher.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 written = clock.elapsed();
    tick.stop();
    if (const auto failure = watcher.result()) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(*failure));
        return;
    }

    // "Imprimir": the preview, from its opening to its first page.
    QWidget screen;
    screen.resize(1280, 900);
    screen.show();
    clock.restart();
    QPrintPreviewDialog* preview = print_actions::imprime(&screen, informe, QStringLiteral("resumen"));
    auto* shown = preview->findChild<QPrintPreviewWidget*>();
    while (shown->pageCount() == 0 && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 firstPage = clock.elapsed();
    const int previewed = shown->pageCount();
    preview->reject();

    std::printf("%s\n  report %lld ms; PDF %lld ms for %d pages (%.1f MB), the screen's thread stalled %lld ms at "
                "most meanwhile;\n  preview's first page after %lld ms (%d pages in it)\n",
                label, static_cast<long long>(built), static_cast<long long>(written), pages, bytes.size() / 1e6,
                static_cast<long long>(longest), static_cast<long long>(firstPage), previewed);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (const QString& face : QDir(QStringLiteral(FONT_DIR)).entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(QDir(QStringLiteral(FONT_DIR)).filePath(face));
    QFont poppins(QStringLiteral("Poppins"));
    poppins.setPixelSize(14);
    QApplication::setFont(poppins);

    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("summary"))
        measure("100,000 summary rows", 100000, 0);
    if (only.isEmpty() || only == QLatin1String("names"))
        measure("200 rows with 10 kB concepts", 200, 10240);
    return 0;
}
