#include "table_file.h"

#include "table_text.h"
#include "xlsx_book.h"

#include <QFileInfo>
#include <QSaveFile>

namespace table_file {

QStringList filters()
{
    return {QStringLiteral("Libro de Excel (*.xlsx)"), QStringLiteral("Valores separados por comas (*.csv)")};
}

Target resolve(const QString& chosen, const QString& selectedFilter)
{
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return {chosen, Format::Xlsx};
    if (suffix == QLatin1String("csv"))
        return {chosen, Format::Csv};
    if (selectedFilter.contains(QLatin1String("*.csv")))
        return {chosen + QStringLiteral(".csv"), Format::Csv};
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> write(const ExportTable& table, const Target& target)
{
    if (target.format == Format::Csv)
        return save(target.path, table_text::csv(table));
    QByteArray book;
    if (auto failure = xlsx_book::build(table, &book))
        return failure;
    return save(target.path, book);
}

} // namespace table_file
