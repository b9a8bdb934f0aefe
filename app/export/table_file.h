// Exported tables as files: the format that a save dialog's answer asks for,
// the suggested name, and a write that replaces the target whole or not at all.
#pragma once

#include "export_table.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <optional>

namespace table_file {

enum class Format { Xlsx, Csv, Pdf, Tsv, Html };

struct Target {
    QString path;
    Format format;
};

// "Libro de Excel (*.xlsx)", "Valores separados por comas (*.csv)",
// "Documento PDF (*.pdf)", "Texto separado por tabulaciones (*.tsv)" and
// "Página web (*.html)", in this order.
QStringList filters();

// A typed name ending in one of those suffixes (or .htm) sets the format;
// otherwise the chosen filter does, and its suffix is added to the name.
Target resolve(const QString& chosen, const QString& selectedFilter);

// "Talvoro <subject> AAAA-MM-DD.<suffix>", or without the day when it is
// invalid (a subject that dates itself), the subject trimmed and without
// characters that a file name cannot hold.
QString suggestedName(const QString& subject, QDate day, const QString& suffix);

// Writes beside the target and renames over it, so the target is either the
// old file or the whole new one; the reason when it fails.
std::optional<QString> save(const QString& path, const QByteArray& bytes);

// A Spanish sentence for a failure's usual causes (a full disk, a file-size
// limit, no permission, a read-only disk, a missing folder, a file another
// program holds open, a name too long); any other system text as it stands.
QString userReason(const QString& systemText);

// The table as a workbook, CSV, tab-separated text or a web page, saved as
// above. A PDF is the screen's printed report, not the table: its bytes go
// through save.
std::optional<QString> write(const ExportTable& table, const Target& target);

} // namespace table_file
