/*
 * Turns two figures into a change text, a trend and a colour. change decides the trend from the
 * formatted magnitude, and sheetPercent, spoken and color follow that decision, so a sheet, a
 * reader and the screen agree on what counts as "=".
 */
#include "change_text.h"

#include "formats.h"

#include <cmath>

namespace change_text {

namespace {

const QString kPattern = QStringLiteral("#,###,##0.0");

} // namespace

double percent(double now, double before)
{
    return (now - before) / std::abs(before) * 100;
}

Change change(double now, double before)
{
    // A zero base has no percentage: 0 to 0 is "=", and anything else is "nuevo", even a drop to a
    // negative figure.
    if (before == 0)
        return now == 0 ? Change{Trend::same, QStringLiteral("=")} : Change{Trend::nuevo, QStringLiteral("nuevo")};
    const double moved = percent(now, before);
    // The text decides: a change that shows as 0.0 is no change.
    const QString magnitude = formats::decimal(std::abs(moved), kPattern);
    // For example, 100 to 100.04 is a move of 0.04 %, which formats as "0.0" and so counts as the
    // same.
    if (magnitude == QLatin1String("0.0"))
        return {Trend::same, QStringLiteral("=")};
    return moved > 0 ? Change{Trend::up, QStringLiteral("▲ ") + magnitude + QStringLiteral(" %")}
                     : Change{Trend::down, QStringLiteral("▼ ") + magnitude + QStringLiteral(" %")};
}

std::optional<double> sheetPercent(double now, double before)
{
    const Change moved = change(now, before);
    if (moved.trend == Trend::nuevo)
        return std::nullopt;
    // Rounded to tenths as the text shows it: 100 to 112.36 is 12.36 %, kept as 12.4.
    return moved.trend == Trend::same ? 0 : std::round(percent(now, before) * 10) / 10;
}

QString spoken(const QString& changeText)
{
    if (changeText == QLatin1String("="))
        return QStringLiteral("sin cambio");
    // mid(1) keeps the space after the arrow, so "▲ 12.3 %" reads "sube 12.3 %".
    if (changeText.startsWith(u'▲'))
        return QStringLiteral("sube") + changeText.mid(1);
    if (changeText.startsWith(u'▼'))
        return QStringLiteral("baja") + changeText.mid(1);
    return changeText;
}

QString pointsChange(double now, double before)
{
    const QString points = formats::decimal(now - before, kPattern);
    // A difference that rounds to zero, negative or not, shows as "0.0 pp" with no plus.
    const bool positive = !points.startsWith(u'-') && points != QLatin1String("0.0");
    return (positive ? QStringLiteral("+") : QString()) + points + QStringLiteral(" pp");
}

QColor color(Trend trend, bool darkBackground)
{
    switch (trend) {
    case Trend::up:
        return darkBackground ? QColor(0x7d, 0xd8, 0x93) : QColor(0x1b, 0x6e, 0x34);
    case Trend::down:
        return darkBackground ? QColor(0xff, 0x8a, 0x80) : QColor(0xb3, 0x26, 0x1e);
    case Trend::same:
    case Trend::nuevo:
        break;
    }
    return {};
}

} // namespace change_text
