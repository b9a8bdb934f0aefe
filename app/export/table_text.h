// The text forms of an exported table: CSV for files, tab-separated text and
// an HTML table for the clipboard.
#pragma once

#include "export_table.h"

#include <QByteArray>

class QMimeData;

namespace table_text {

// UTF-8 with a byte-order mark, "," between fields, RFC 4180 quoting, "\r\n"
// after every record; numbers with "." and no grouping at full precision,
// dates as ISO 8601. The table only: the lines above it are left out.
QByteArray csv(const ExportTable& table);

// The header and the rows as the screen shows them; the HTML table has the
// lines above the table as its caption.
QString tabSeparated(const ExportTable& table);
QString html(const ExportTable& table);
// That HTML table as a page of its own, for a file.
QString htmlPage(const ExportTable& table);

// Both forms in one clipboard entry: a spreadsheet takes cells, a mail a table.
QMimeData* mimeData(const ExportTable& table);

} // namespace table_text
