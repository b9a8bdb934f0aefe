// "Imprimir": Qt's print preview of a screen's report, from which the user
// prints on any printer the system knows or saves the pages as PDF.
#pragma once

#include "base/app_export.h"
#include "print/report.h"

#include <QPageLayout>

class QPrintPreviewDialog;
class QWidget;

namespace print_actions {

// The paper a report starts on: the size and margins of the system's default
// printer where there is one, otherwise Letter (the size used in Mexico) with
// half-inch margins; in the report's orientation.
QPageLayout paginaInicial(QPageLayout::Orientation orientation);

// Opens the preview (object name "vistaPrevia") over the screen without
// blocking, its tool bar with "Guardar como PDF" besides Qt's own commands.
// A printer that fails shows "Error" over the screen; closing it changes nothing.
TALVORO_APP_EXPORT QPrintPreviewDialog* imprime(QWidget* screen, report::Report informe, const QString& subject);

} // namespace print_actions
