// Number and date texts: decimal-format patterns with fixed "," and "."
// symbols, and Spanish calendar dates from ICU's locale data.
#pragma once

#include "app_export.h"

#include <QDate>
#include <QString>

namespace formats {

// Applies an ICU decimal pattern ("#,###,###", "$ #,###,###", "#,###,###.##",
// "#,###,##0.00", "###,###.#") with "," grouping and "." decimals, halves
// rounded away from zero, and no sign on a value that rounds to zero.
TALVORO_APP_EXPORT QString decimal(double value, const QString& pattern);

// A summary record's value pattern by its position: "#,###,###" for the
// first three, "$ #,###,###" for the next two, "#,###,###.##" from the sixth
// on. Every screen that shows a concept's figures formats them so.
QString patronValor(int indiceRegistro);
// Its spreadsheet form: "#,##0", "$ #,##0", then "#,##0.00". Whole-number
// rows keep no decimals; "#,##0.##" would leave a bare "." after whole numbers.
QString formatoHoja(int indiceRegistro);

// The compact long form of a locale: "500 mil", "2,5 millones".
TALVORO_APP_EXPORT QString compactLong(double value, const char* locale);

// A calendar date through a skeleton ("yMMMMd") or a pattern ("d MMM yy") of a
// locale ("es", "es_MX"), from the date's own year, month and day.
QString dateSkeleton(QDate date, const char* skeleton, const char* locale);
// Makes a skeleton's format on a worker thread (reading the locale's data
// takes a while), so that its first use waits less or not at all.
void prepareDateSkeleton(const char* skeleton, const char* locale);
TALVORO_APP_EXPORT QString datePattern(QDate date, const char* pattern, const char* locale);

} // namespace formats
