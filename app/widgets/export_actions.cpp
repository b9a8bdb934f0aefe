/*
 * Each save command opens the shared non-blocking dialog through dialogoGuardar, which remembers
 * the folder and passes the accepted path and filter to a callback for that format. Tables are
 * written at once by table_file. PNG images are encoded in memory first. PDFs are produced by
 * escribePdf on a worker thread behind a progress dialog. Every outcome ends in informa, which
 * shows the saved notice on success or muestraFallo with the reason. The last folder is kept in
 * shared preferences under kCarpeta, read when a dialog opens and written when a name is accepted.
 */
#include "export_actions.h"

#include "base/preferences.h"
#include "export/table_file.h"
#include "export/table_text.h"
#include "herramientas.h"
#include "print_actions.h"
#include "saved_notice.h"
#include "styles.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>
#include <QGuiApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace export_actions {
namespace {

// Tries three places in order: the saved folder if it still exists as a directory, then the
// documents folder, then home. A saved folder that has since been deleted is skipped.
QString carpetaInicial()
{
    const QString saved = sharedPreferences().value(QLatin1String(kCarpeta)).toString();
    if (!saved.isEmpty() && QFileInfo(saved).isDir())
        return saved;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void guardaCarpeta(const QString& path)
{
    // Stores the folder that holds the chosen file, not the file itself, and the sync writes it
    // out right away.
    sharedPreferences().setValue(QLatin1String(kCarpeta), QFileInfo(path).absolutePath());
    sharedPreferences().sync();
}

QString suffixOf(const QString& filter)
{
    // Takes what follows the last "*." and drops a closing parenthesis. "Imagen PNG (*.png)" gives
    // "png" and "Datos (*.xlsx *.csv)" gives "csv". A filter without "*." gives an empty suffix,
    // so nothing is added to the name.
    const int star = filter.lastIndexOf(QLatin1String("*."));
    return star < 0 ? QString() : filter.mid(star + 2).chopped(filter.endsWith(u')') ? 1 : 0);
}

// "Guardado: <name>" with "Abrir carpeta", or the failure in Spanish.
void informa(QWidget* screen, const QString& path, const std::optional<QString>& failure)
{
    if (failure)
        muestraFallo(screen, path, *failure);
    else
        SavedNotice::present(path, screen);
}

// The pages of a PDF, or why there are none.
struct PaginasPdf {
    // Written to a file only when failure is empty.
    QByteArray bytes;
    std::optional<QString> failure;
};

// The report as PDF, written on a worker thread while "Guardando el PDF…"
// shows the pages done over the screen; its "Cancelar" stops the work. The
// file is written, through the same replacing write as the tables, only once
// every page is done: a cancelled or failed PDF leaves no file behind.
void escribePdf(QWidget* screen, const QString& path, const report::Report& informe, const QPageLayout& paper)
{
    // A range of 0 to 0 shows a busy bar until the worker reports its page count through the
    // watcher.
    auto* progress = new QProgressDialog(QStringLiteral("Guardando el PDF…"), QStringLiteral("Cancelar"), 0, 0, screen);
    progress->setObjectName(QStringLiteral("progresoPdf"));
    progress->setWindowTitle(QStringLiteral("Guardar como PDF"));
    progress->setAccessibleName(QStringLiteral("Guardando el PDF"));
    progress->setWindowModality(Qt::WindowModal);
    // With auto reset and auto close off, reaching the last page does not hide the dialog; only
    // the finished handler closes it.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setMinimumDuration(300); // a short report is written before it would show
    // Deleting the dialog on close also deletes the watcher, which is its child.
    progress->setAttribute(Qt::WA_DeleteOnClose);

    auto* watcher = new QFutureWatcher<PaginasPdf>(progress);
    QObject::connect(watcher, &QFutureWatcherBase::progressRangeChanged, progress, &QProgressDialog::setRange);
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, progress, [progress](int done) {
        progress->setValue(done);
        progress->setLabelText(QStringLiteral("Guardando el PDF: página %1 de %2…").arg(done).arg(progress->maximum()));
    });
    // Cancel reaches the promise through the watcher; the worker sees it at its next page callback
    // and stops.
    QObject::connect(progress, &QProgressDialog::canceled, watcher, &QFutureWatcherBase::cancel);
    QObject::connect(watcher, &QFutureWatcherBase::finished, progress, [screen, path, watcher, progress] {
        // Read first, because a cancelled run adds no result, so result() must not be called for
        // it.
        const bool cancelado = watcher->isCanceled();
        progress->disconnect(watcher); // closing the dialog says "canceled" too
        progress->close();
        if (cancelado)
            return;
        PaginasPdf pdf = watcher->result();
        if (!pdf.failure)
            pdf.failure = table_file::save(path, pdf.bytes);
        informa(screen, path, pdf.failure);
    });
    // informe and paper are captured by value, so the worker draws from its own copies while the
    // screen goes on.
    watcher->setFuture(QtConcurrent::run([informe, paper](QPromise<PaginasPdf>& promise) {
        PaginasPdf pdf;
        // Runs once per page. It sets the range to the page count, reports the pages done, and
        // returns false once Cancelar is pressed so that report::pdf stops.
        pdf.failure = report::pdf(informe, paper, &pdf.bytes, [&promise](int done, int pages) {
            promise.setProgressRange(0, pages);
            promise.setProgressValue(done);
            return !promise.isCanceled();
        });
        // Only a run that was not cancelled adds its result, so finished always has one to read
        // when it checks.
        if (!promise.isCanceled())
            promise.addResult(std::move(pdf));
    }));
}

} // namespace

// The console keeps the system's own words; the user reads them in Spanish where their cause is known.
void muestraFallo(QWidget* screen, const QString& path, const QString& reason)
{
    // The same sentence is built twice: with the system's reason for stderr, and with
    // table_file::userReason's wording for the message.
    const auto text = [&path](const QString& why) {
        return QStringLiteral("No se pudo guardar «%1»: %2").arg(QDir::toNativeSeparators(path), why);
    };
    std::fprintf(stderr, "Error: %s\n", text(reason).toLocal8Bit().constData());
    std::fflush(stderr);
    Herramientas::mensaje(text(table_file::userReason(reason)), QStringLiteral("Error"), true, screen);
}

namespace {

// The longest file name the folder's file system takes, as Qt's save dialog
// counts it (it greys out "Guardar" past it); -1 when unknown.
long longitudMaxima(const QString& folder)
{
#ifdef Q_OS_WIN
    DWORD maximum = 0;
    // The volume root is the first three characters of the native path; for example,
    // "C:\Datos\Informes" gives "C:\". A failed query yields -1.
    const std::wstring drive = QDir::toNativeSeparators(folder).left(3).toStdWString();
    return GetVolumeInformationW(drive.c_str(), nullptr, 0, nullptr, &maximum, nullptr, nullptr, 0) ? long(maximum)
                                                                                                    : -1;
#else
    // pathconf returns -1 on error or when there is no limit, and the check treats that as
    // unknown.
    return pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
#endif
}

// Under the dialog's fields, why "Guardar" is greyed out when the name is too long.
void explicaNombreLargo(QFileDialog* dialog)
{
    // Relies on the non-native dialog's grid layout and its line edit named "fileNameEdit"; if
    // either is missing, no note is added.
    auto* layout = qobject_cast<QGridLayout*>(dialog->layout());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!layout || !name)
        return;
    auto* reason = new QLabel(dialog);
    reason->setObjectName(QStringLiteral("nombreDemasiadoLargo"));
    reason->setWordWrap(true);
    reason->setStyleSheet(QStringLiteral("color: %1;").arg(styles::kWarningText.name()));
    reason->hide();
    // A new last row spanning every column puts the note under the dialog's existing fields.
    layout->addWidget(reason, layout->rowCount(), 0, 1, layout->columnCount());
    const auto check = [dialog, reason] {
        // The length counts the UTF-16 units of the file name alone. Example: 300 characters in a
        // folder whose limit is 255 shows the note with 300 and 255; a limit of -1 or 0 never
        // shows it.
        const QFileInfo chosen(dialog->selectedFiles().value(0));
        const long maximum = longitudMaxima(chosen.absolutePath());
        const qsizetype length = chosen.fileName().size();
        reason->setVisible(maximum > 0 && length > maximum);
        // isVisibleTo is used because the dialog may not be on screen yet when this first runs.
        if (reason->isVisibleTo(dialog))
            reason->setText(QStringLiteral("El nombre es demasiado largo: tiene %1 caracteres y en esta carpeta caben "
                                           "%2 como máximo.")
                                .arg(length)
                                .arg(maximum));
    };
    // Rechecked on every keystroke and on every folder change, since the limit depends on the
    // folder's file system. The label is the context, so these connections end when the label is
    // destroyed.
    QObject::connect(name, &QLineEdit::textChanged, reason, check);
    QObject::connect(dialog, &QFileDialog::directoryEntered, reason, check);
}

} // namespace

QFileDialog* dialogoGuardar(QWidget* screen, const QString& title, const QString& suggestedName,
                            const QStringList& filters,
                            std::function<void(const QString& path, const QString& filter)> chosen)
{
    auto* dialog = new QFileDialog(screen, title);
    dialog->setObjectName(QStringLiteral("dialogoGuardar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, so that Qt's Spanish texts are the ones it shows.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    // Until the user picks another filter, a name typed without a suffix takes the first filter's
    // suffix.
    dialog->setDefaultSuffix(suffixOf(filters.value(0)));
    dialog->setDirectory(carpetaInicial());
    explicaNombreLargo(dialog);
    // Selected after the check is connected, so the suggested name is checked as well.
    dialog->selectFile(suggestedName);
    // A name typed without a suffix takes the chosen filter's.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog](const QString& filter) { dialog->setDefaultSuffix(suffixOf(filter)); });
    // screen is the context, so if the screen is gone when a name is accepted, nothing is saved
    // and no folder is stored.
    QObject::connect(dialog, &QFileDialog::fileSelected, screen, [dialog, chosen](const QString& path) {
        guardaCarpeta(path);
        chosen(path, dialog->selectedNameFilter());
    });
    // open returns at once. The dialog deletes itself on close, so the returned pointer is valid
    // only until then.
    dialog->open();
    return dialog;
}

QFileDialog* exportaTabla(QWidget* screen, ExportTable table, const QString& subject, report::Report informe, QDate day)
{
    const QString name = table_file::suggestedName(subject, day, QStringLiteral("xlsx"));
    return dialogoGuardar(
        screen, QStringLiteral("Exportar"), name, table_file::filters(),
        [screen, table = std::move(table), informe = std::move(informe)](const QString& path, const QString& filter) {
            // resolve picks the format and the final path from the name and the filter. PDF draws
            // the report asynchronously; every other format writes the table here in one go.
            const table_file::Target target = table_file::resolve(path, filter);
            if (target.format == table_file::Format::Pdf) {
                escribePdf(screen, target.path, informe, print_actions::paginaInicial(informe.orientation));
                return;
            }
            informa(screen, target.path, table_file::write(table, target));
        });
}

QFileDialog* guardaPdf(QWidget* screen, report::Report informe, const QPageLayout& paper, const QString& subject)
{
    const QString name = table_file::suggestedName(subject, QDate::currentDate(), QStringLiteral("pdf"));
    // The third shared filter is this dialog's only choice, and it is passed to resolve whatever
    // filter the dialog reports.
    const QString filter = table_file::filters()[2];
    return dialogoGuardar(screen, QStringLiteral("Guardar como PDF"), name, {filter},
                          [screen, informe = std::move(informe), paper, filter](const QString& path, const QString&) {
                              escribePdf(screen, table_file::resolve(path, filter).path, informe, paper);
                          });
}

QFileDialog* guardaImagen(QWidget* screen, const QImage& image, const QString& subject)
{
    const QString name = table_file::suggestedName(subject, QDate::currentDate(), QStringLiteral("png"));
    return dialogoGuardar(screen, QStringLiteral("Guardar imagen"), name, {QStringLiteral("Imagen PNG (*.png)")},
                          [screen, image](const QString& chosen, const QString&) {
                              // Adds ".png" unless the suffix is already png in any letter case:
                              // "informe" becomes "informe.png", while "Mapa.PNG" stays as it is.
                              const QString path
                                  = QFileInfo(chosen).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0
                                  ? chosen
                                  : chosen + QStringLiteral(".png");
                              // The image is encoded into memory first, so a failed encoding
                              // writes no file.
                              QByteArray bytes;
                              QBuffer buffer(&bytes);
                              buffer.open(QIODevice::WriteOnly);
                              std::optional<QString> failure;
                              if (!image.save(&buffer, "PNG"))
                                  failure = QStringLiteral("no se pudo convertir la imagen a PNG");
                              else
                                  failure = table_file::save(path, bytes);
                              informa(screen, path, failure);
                          });
}

void copiaTabla(const ExportTable& table)
{
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(table_text::mimeData(table));
}

QString conAtajo(const QString& text, const QKeySequence& keys)
{
    // NativeText spells the keys as the platform shows them, such as symbols on macOS.
    return QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText));
}

} // namespace export_actions
