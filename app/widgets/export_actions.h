// What the screens' export, copy and image commands share: Qt's own save
// dialog in Spanish, opened over the screen without blocking and starting in
// the last folder used, the write with its failure shown as "Error", and the
// clipboard.
#pragma once

#include "base/app_export.h"
#include "export/export_table.h"
#include "print/report.h"

#include <QKeySequence>

#include <functional>

class QFileDialog;
class QImage;
class QWidget;

namespace export_actions {

// The preference that keeps the last folder a file was saved to.
inline constexpr char kCarpeta[] = "carpetaExportacion";

// Opens the save dialog (object name "dialogoGuardar") with the suggested name
// in the last folder used, or in the documents folder the first time; when a
// name is accepted, keeps its folder and hands the name and the chosen filter on.
QFileDialog* dialogoGuardar(QWidget* screen, const QString& title, const QString& suggestedName,
                            const QStringList& filters,
                            std::function<void(const QString& path, const QString& filter)> chosen);

// "Talvoro <subject> AAAA-MM-DD.xlsx" suggested (today's date, or none when
// day is invalid); the accepted name and filter choose XLSX, CSV, PDF (the
// screen's report on the first paper of print_actions::paginaInicial), TSV or HTML.
TALVORO_APP_EXPORT QFileDialog* exportaTabla(QWidget* screen, ExportTable table, const QString& subject,
                                             report::Report informe, QDate day = QDate::currentDate());

// "Talvoro <subject> AAAA-MM-DD.pdf" suggested; the report on that paper, written as PDF.
QFileDialog* guardaPdf(QWidget* screen, report::Report informe, const QPageLayout& paper, const QString& subject);

// "No se pudo guardar «path»: reason" as "Error" over the screen, the reason
// in Spanish where its cause is known; the system's words on the console.
void muestraFallo(QWidget* screen, const QString& path, const QString& reason);

// "Talvoro <subject> AAAA-MM-DD.png" suggested; written as PNG.
TALVORO_APP_EXPORT QFileDialog* guardaImagen(QWidget* screen, const QImage& image, const QString& subject);

// The table as tab-separated text and as an HTML table.
TALVORO_APP_EXPORT void copiaTabla(const ExportTable& table);

// A button's tooltip with its shortcut: "Exportar (Ctrl+S)".
TALVORO_APP_EXPORT QString conAtajo(const QString& text, const QKeySequence& keys);

} // namespace export_actions
