// Excel workbooks of exported tables. The writer library lives in a module of
// its own beside the application library, loaded the first time a workbook is
// built, so that starting the program never loads it.
#pragma once

#include "export_table.h"

#include <QByteArray>

#include <optional>

namespace xlsx_book {

// The workbook's bytes: one sheet named after the table, the lines above the
// table, the header in bold, typed cells with their number formats. The
// reason when it cannot be built.
std::optional<QString> build(const ExportTable& table, QByteArray* book);

// The module's entry point, as the module exports it. Both paths are ASCII.
using WriteFunction = bool (*)(const ExportTable* table, const char* path, const char* scratchFolder, QString* error);

// As build() above, through the given writer in place of the module's.
std::optional<QString> build(const ExportTable& table, QByteArray* book, WriteFunction write);
inline constexpr char kModuleName[] = "xlsx_export";
inline constexpr char kEntryPoint[] = "talvoro_write_xlsx";

} // namespace xlsx_book
