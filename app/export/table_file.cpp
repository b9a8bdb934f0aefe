/*
 * Maps the save dialog's answers to export formats and writes the chosen form of a table to disk.
 * kinds() is the one table that both filters() and resolve() read, so the dialog's list and the
 * format lookup share order and wording. write() picks the text or workbook builder for a Target
 * and hands its bytes to save(), which replaces the target only after every byte is written.
 * userReason() turns the failure text that save() or the builders return into a sentence for the
 * user.
 */
#include "table_file.h"

#include "table_text.h"
#include "xlsx_book.h"

#include <QFileInfo>
#include <QSaveFile>

#include <initializer_list>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

namespace table_file {

namespace {

// One export format: the filter text exactly as the dialog shows and returns it, and the suffixes
// that select the format when typed.
struct Kind {
    Format format;
    const char* filter;
    QStringList suffixes; // the first one is added to a name without any
};

// Built once on first call; its order is the order of filters() and of both searches in resolve().
const QList<Kind>& kinds()
{
    static const QList<Kind> all{
        {Format::Xlsx, "Libro de Excel (*.xlsx)", {QStringLiteral("xlsx")}},
        {Format::Csv, "Valores separados por comas (*.csv)", {QStringLiteral("csv")}},
        {Format::Pdf, "Documento PDF (*.pdf)", {QStringLiteral("pdf")}},
        {Format::Tsv, "Texto separado por tabulaciones (*.tsv)", {QStringLiteral("tsv")}},
        {Format::Html, "Página web (*.html)", {QStringLiteral("html"), QStringLiteral("htm")}},
    };
    return all;
}

} // namespace

QStringList filters()
{
    QStringList names;
    for (const Kind& kind : kinds())
        names << QString::fromUtf8(kind.filter);
    return names;
}

Target resolve(const QString& chosen, const QString& selectedFilter)
{
    // Lower-cased, so "Ventas.HTM" matches the html entry and keeps its name as typed.
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    for (const Kind& kind : kinds())
        if (kind.suffixes.contains(suffix))
            return {chosen, kind.format};
    // Reached only when the typed suffix is none of the known ones, so "informe.txt" with the CSV
    // filter becomes "informe.txt.csv".
    for (const Kind& kind : kinds())
        if (selectedFilter == QString::fromUtf8(kind.filter))
            return {chosen + u'.' + kind.suffixes.first(), kind.format};
    // A filter text that matches no entry falls back to a workbook.
    return {chosen + QStringLiteral(".xlsx"), Format::Xlsx};
}

QString suggestedName(const QString& subject, QDate day, const QString& suffix)
{
    QString name = subject.trimmed();
    // Control characters and the characters Windows forbids in names become "-", so "Ventas a/b"
    // with an invalid day gives "Talvoro Ventas a-b.csv".
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'-';
    if (!day.isValid())
        return QStringLiteral("Talvoro %1.%2").arg(name, suffix);
    return QStringLiteral("Talvoro %1 %2.%3").arg(name, day.toString(Qt::ISODate), suffix);
}

std::optional<QString> save(const QString& path, const QByteArray& bytes)
{
    // Unbuffered, so that every write reaches the file system here and a full
    // disk fails the write: a buffered QSaveFile flushes its last bytes in
    // commit(), which then renames a short file over the target and still
    // reports success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // A short write says nothing of its cause: the next one fails with it.
    for (qsizetype done = 0; done < bytes.size();) {
        // Writes from the first unwritten byte; with an unbuffered device a partial count means
        // the next call reports the cause.
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            // Drops the scratch file, so the target keeps its old contents.
            file.cancelWriting();
            return reason;
        }
        done += written;
    }
    // Renames the finished scratch file over the target; a failure here also leaves the old file
    // in place.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QString userReason(const QString& systemText)
{
    // The system's words for each cause, as Qt reports them, and what the user reads instead.
    struct Cause {
        std::initializer_list<int> codes;
        const char* sentence;
    };
#ifdef Q_OS_WIN
    static const Cause causes[] = {
        {{ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}, "No queda espacio en el disco."},
        {{ERROR_FILE_TOO_LARGE}, "El archivo supera el tamaño que el sistema permite."},
        {{ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_USER_MAPPED_FILE},
         "El archivo está abierto en otro programa. Ciérralo y vuelve a intentarlo."},
        // Replacing a file that another program holds open is refused the same way.
        {{ERROR_ACCESS_DENIED},
         "No tienes permiso para guardar en esa carpeta, o el archivo está abierto en otro programa."},
        {{ERROR_WRITE_PROTECT}, "La carpeta es de solo lectura."},
        {{ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH}, "La carpeta ya no existe."},
        {{ERROR_FILENAME_EXCED_RANGE}, "El nombre del archivo es demasiado largo."},
    };
#else
    static const Cause causes[] = {
        {{ENOSPC, EDQUOT}, "No queda espacio en el disco."},
        {{EFBIG}, "El archivo supera el tamaño que el sistema permite."},
        {{ETXTBSY, EBUSY}, "El archivo está abierto en otro programa. Ciérralo y vuelve a intentarlo."},
        {{EACCES, EPERM}, "No tienes permiso para guardar en esa carpeta."},
        {{EROFS}, "La carpeta es de solo lectura."},
        {{ENOENT, ENOTDIR}, "La carpeta ya no existe."},
        {{ENAMETOOLONG}, "El nombre del archivo es demasiado largo."},
    };
#endif
    // Causes are tried in table order and the first whose system text appears inside the reported
    // text wins, so a message naming two causes reads as the earlier one.
    for (const Cause& cause : causes)
        for (const int code : cause.codes)
            if (systemText.contains(qt_error_string(code)))
                return QString::fromUtf8(cause.sentence);
    return systemText;
}

std::optional<QString> write(const ExportTable& table, const Target& target)
{
    // A PDF is never built from the table; the caller gets this sentence as the failure.
    if (target.format == Format::Pdf)
        return QStringLiteral("un PDF se escribe desde el informe de la pantalla.");
    if (target.format == Format::Csv)
        return save(target.path, table_text::csv(table));
    if (target.format == Format::Tsv)
        return save(target.path, table_text::tabSeparated(table).toUtf8());
    if (target.format == Format::Html)
        return save(target.path, table_text::htmlPage(table).toUtf8());
    // Any other format is Xlsx: the workbook is built in memory and checked before it reaches the
    // target.
    QByteArray book;
    if (auto failure = xlsx_book::build(table, &book))
        return failure;
    return save(target.path, book);
}

} // namespace table_file
