#include "table_file.h"

#include "table_text.h"
#include "xlsx_book.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

namespace table_file {

QStringList filters()
{
    return {QStringLiteral("Libro de Excel (*.xlsx)"), QStringLiteral("Valores separados por comas (*.csv)"),
            QStringLiteral("Documento PDF (*.pdf)")};
}

Target resolve(const QString& chosen, const QString& selectedFilter)
{
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return {chosen, Format::Xlsx};
    if (suffix == QLatin1String("csv"))
        return {chosen, Format::Csv};
    if (suffix == QLatin1String("pdf"))
        return {chosen, Format::Pdf};
    if (selectedFilter.contains(QLatin1String("*.csv")))
        return {chosen + QStringLiteral(".csv"), Format::Csv};
    if (selectedFilter.contains(QLatin1String("*.pdf")))
        return {chosen + QStringLiteral(".pdf"), Format::Pdf};
    return {chosen + QStringLiteral(".xlsx"), Format::Xlsx};
}

QString suggestedName(const QString& subject, QDate day, const QString& suffix)
{
    QString name = subject.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'-';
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
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        done += written;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QString userReason(const QString& systemText)
{
    // The system's words for these causes, as Qt reports them.
#ifdef Q_OS_WIN
    const int diskFull[] = {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL};
    const int tooLarge[] = {ERROR_FILE_TOO_LARGE};
#else
    const int diskFull[] = {ENOSPC, EDQUOT};
    const int tooLarge[] = {EFBIG};
#endif
    const auto names = [&systemText](const auto& codes) {
        return std::any_of(std::begin(codes), std::end(codes),
                           [&systemText](int code) { return systemText.contains(qt_error_string(code)); });
    };
    if (names(diskFull))
        return QStringLiteral("No queda espacio en el disco.");
    if (names(tooLarge))
        return QStringLiteral("El archivo supera el tamaño que el sistema permite.");
    return systemText;
}

std::optional<QString> write(const ExportTable& table, const Target& target)
{
    if (target.format == Format::Pdf)
        return QStringLiteral("un PDF se escribe desde el informe de la pantalla.");
    if (target.format == Format::Csv)
        return save(target.path, table_text::csv(table));
    QByteArray book;
    if (auto failure = xlsx_book::build(table, &book))
        return failure;
    return save(target.path, book);
}

} // namespace table_file
