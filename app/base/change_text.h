// How a figure moved against an earlier one, as text: the summary's
// comparison and last year on the weekly chart both read it. No widget.
#pragma once

#include "app_export.h"

#include <QColor>
#include <QString>

#include <optional>

namespace change_text {

// How a figure moved against an earlier one: ▲ green, ▼ red.
enum class Trend { up, down, same, nuevo };

struct Change {
    Trend trend;
    QString text; // "▲ 12.3 %", "▼ 4.0 %", "=", "nuevo"
    friend bool operator==(const Change&, const Change&) = default;
};

// (now − before) / |before| × 100, unrounded; before must not be 0.
double percent(double now, double before);
// That percentage to one decimal as text, or "nuevo" when before is 0.
TALVORO_APP_EXPORT Change change(double now, double before);
// The change as a spreadsheet keeps it, so that a sheet can sort by it: the
// percentage rounded as the text shows it, 0 for "=", none for "nuevo".
TALVORO_APP_EXPORT std::optional<double> sheetPercent(double now, double before);
// The spreadsheet format that shows that number as the change text does.
inline const QString kSheetFormat = QStringLiteral("\"▲ \"0.0\" %\";\"▼ \"0.0\" %\";\"=\"");

// A change text as it is read out: "sube 12.3 %", "baja 4.0 %", "sin cambio",
// "nuevo"; any other text as it stands.
TALVORO_APP_EXPORT QString spoken(const QString& changeText);

// The difference of two percentages in points: "+2.3 pp", "-1.0 pp", "0.0 pp".
QString pointsChange(double now, double before);

// The text colour of a change: green up, red down, readable on a light or a dark
// background; invalid (the text's own colour) for "=" and "nuevo".
TALVORO_APP_EXPORT QColor color(Trend trend, bool darkBackground);

} // namespace change_text
