#include "print_actions.h"

#include "export_actions.h"
#include "herramientas.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

#include <cstdio>

namespace print_actions {
namespace {

const QMarginsF kMargenesSinImpresora(12.7, 12.7, 12.7, 12.7); // millimetres, half an inch
// The preview draws pages for this long at most, so that it opens at once
// however long the report; printing and "Guardar como PDF" take every page.
constexpr qint64 kVistaPreviaMs = 500;

// Qt's preview records the pages as pictures; a printer or a PDF file is painted for real.
bool esVistaPrevia(QPrinter* target)
{
    return target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
}

void muestraFalloImpresion(QWidget* screen, const QString& printer, const QString& reason)
{
    const QString text = printer.isEmpty() ? QStringLiteral("No se pudo imprimir: %1").arg(reason)
                                           : QStringLiteral("No se pudo imprimir en «%1»: %2").arg(printer, reason);
    std::fprintf(stderr, "Error: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    Herramientas::mensaje(text, QStringLiteral("Error"), true, screen);
}

} // namespace

QPageLayout paginaInicial(QPageLayout::Orientation orientation)
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return QPageLayout(QPageSize(QPageSize::Letter), orientation, kMargenesSinImpresora, QPageLayout::Millimeter);
    QPrinter defaults(printer, QPrinter::HighResolution);
    QPageLayout layout = defaults.pageLayout();
    if (!layout.pageSize().isValid())
        layout.setPageSize(QPageSize(QPageSize::Letter));
    layout.setOrientation(orientation);
    return layout;
}

QPrintPreviewDialog* imprime(QWidget* screen, report::Report informe, const QString& subject)
{
    // The printer lives as long as the dialog that shows it.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(informe.title);
    printer->setPageLayout(paginaInicial(informe.orientation));
    auto* dialog = new QPrintPreviewDialog(printer, screen);
    dialog->setObjectName(QStringLiteral("vistaPrevia"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });

    // Under the tool bar when the preview shows only the first pages.
    auto* nota = new QLabel(dialog);
    nota->setObjectName(QStringLiteral("notaVistaPrevia"));
    nota->setWordWrap(true);
    nota->setContentsMargins(8, 4, 8, 4);
    nota->hide();
    if (auto* layout = dialog->layout())
        layout->addWidget(nota);

    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [screen, informe, nota](QPrinter* target) {
        const bool vistaPrevia = esVistaPrevia(target);
        QElapsedTimer clock;
        clock.start();
        int dibujadas = 0, paginas = 0;
        const report::Progress hastaElLimite = [&](int done, int pages) {
            dibujadas = done;
            paginas = pages;
            return clock.elapsed() < kVistaPreviaMs;
        };
        std::optional<QString> failure
            = report::render(informe, *target, vistaPrevia ? hastaElLimite : report::Progress());
        if (vistaPrevia) {
            const bool recortada = failure == report::kDetenido;
            if (recortada)
                failure.reset();
            nota->setText(QStringLiteral("La vista previa muestra las primeras %1 de %2 páginas; «Imprimir» y "
                                         "«Guardar como PDF» incluyen todas.")
                              .arg(dibujadas)
                              .arg(paginas));
            nota->setVisible(recortada);
        }
        if (!failure && target->printerState() == QPrinter::Error)
            failure = QStringLiteral("la impresora informó de un error.");
        if (failure)
            muestraFalloImpresion(screen,
                                  target->outputFormat() == QPrinter::NativeFormat ? target->printerName()
                                                                                   : target->outputFileName(),
                                  *failure);
    });

    if (auto* tools = dialog->findChild<QToolBar*>()) {
        // First, so that a narrow tool bar never folds it away.
        auto* pdf = new QAction(QStringLiteral("Guardar como PDF"), tools);
        pdf->setObjectName(QStringLiteral("guardarPdf"));
        QAction* first = tools->actions().value(0);
        tools->insertAction(first, pdf);
        tools->insertSeparator(first);
        QObject::connect(pdf, &QAction::triggered, dialog, [dialog, printer, informe, subject] {
            export_actions::guardaPdf(dialog, informe, printer->pageLayout(), subject);
        });
    }
    // As large as the window, and large enough to read a page.
    dialog->resize(screen->window()->size().expandedTo(QSize(960, 720)));
    dialog->open();
    return dialog;
}

} // namespace print_actions
