/*
 * Lays out and paints the horizontal bar chart in two steps: layOutBars turns a BarChart into a
 * BarLayout of rectangles for a given area, fonts and row height, and paintBars draws that chart
 * with a layout made from it. The layout's scale maps values to pixels, so all bars and outlines
 * share one width per value, and largest supplies that scale when the chart sets none. paintBars
 * pairs the chart's bars with the placed rows by index, stopping at the shorter list.
 */
#include "bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace chart {
namespace {

constexpr double kGap = 6;         // between a name, its bar and its value
constexpr double kBarShare = 0.56; // of a row's height
constexpr double kOutlineShare = 0.84;

// Negative segments add nothing, matching the zero width layOutBars gives them.
double length(const Bar& bar)
{
    double sum = 0;
    for (const BarSegment& segment : bar.segments)
        sum += std::max(0.0, segment.value);
    return sum;
}

} // namespace

double largest(const BarChart& chart)
{
    double most = 0;
    for (const Bar& bar : chart.bars)
        most = std::max({most, length(bar), bar.outline.value_or(0.0)});
    return most;
}

BarLayout layOutBars(const BarChart& chart, const QRectF& area, const BarFonts& fonts, double rowHeight, bool showNames)
{
    BarLayout layout;
    layout.area = area;
    // A scale set on the chart is used as given, even when a bar is longer.
    layout.scale = chart.scale.value_or(largest(chart));
    const QFontMetricsF nameMetrics(fonts.name), valueMetrics(fonts.value);
    double nameWidth = 0, valueWidth = 0;
    for (const Bar& bar : chart.bars) {
        if (showNames)
            nameWidth = std::max(nameWidth, std::ceil(nameMetrics.horizontalAdvance(bar.name)) + 1);
        valueWidth = std::max(valueWidth, std::ceil(valueMetrics.horizontalAdvance(bar.valueText)) + 1);
    }
    // Each column is capped at a third of the area; paintBars elides names to the capped width.
    nameWidth = std::min(nameWidth, area.width() / 3);
    valueWidth = std::min(valueWidth, area.width() / 3);
    const double barsLeft = area.left() + (nameWidth > 0 ? nameWidth + kGap : 0);
    // Example: area 300 wide from 0, names 80, values 40: barsLeft is 86 and barsWidth 300 - 40 -
    // 6 - 86 = 168; with scale 200, perValue is 0.84, so a segment of 50 is 42 px wide.
    const double barsWidth = std::max(0.0, area.right() - valueWidth - kGap - barsLeft);
    const double perValue = layout.scale > 0 ? barsWidth / layout.scale : 0;

    layout.bars.reserve(chart.bars.size());
    double top = area.top();
    for (const Bar& bar : chart.bars) {
        BarLayout::Placed placed;
        placed.row = QRectF(area.left(), top, area.width(), rowHeight);
        // Left null without names, which is how paintBars knows to skip them.
        if (nameWidth > 0)
            placed.nameBox = QRectF(area.left(), top, nameWidth, rowHeight);
        const double barHeight = rowHeight * kBarShare;
        // Centred in the row: a row 30 high gives a bar 16.8 high starting 6.6 below the row's
        // top.
        const double barTop = top + (rowHeight - barHeight) / 2;
        double x = barsLeft;
        for (const BarSegment& segment : bar.segments) {
            const double width = std::max(0.0, segment.value) * perValue;
            placed.segments << QRectF(x, barTop, width, barHeight);
            x += width;
        }
        if (bar.outline) {
            // Taller than the bar (0.84 against 0.56 of the row), so the outline frames the bar
            // rather than hiding behind it.
            const double outlineHeight = rowHeight * kOutlineShare;
            placed.outline = QRectF(barsLeft, top + (rowHeight - outlineHeight) / 2,
                                    std::max(0.0, *bar.outline) * perValue, outlineHeight);
        }
        // The value follows the longer of the bar and its outline.
        const double end = std::max(x, placed.outline.isNull() ? barsLeft : placed.outline.right());
        placed.valueBox = QRectF(end + kGap, top, valueWidth, rowHeight);
        layout.bars << placed;
        top += rowHeight;
    }
    return layout;
}

void paintBars(QPainter& painter, const BarChart& chart, const BarLayout& layout, const BarFonts& fonts, QColor text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The hint is drawn only for a chart with no bars; with bars it is ignored.
    if (chart.bars.isEmpty() && !chart.hint.isEmpty()) {
        painter.setFont(fonts.value);
        painter.setPen(text);
        painter.drawText(layout.area, Qt::AlignCenter | Qt::TextWordWrap, chart.hint);
    }
    for (qsizetype i = 0; i < chart.bars.size() && i < layout.bars.size(); ++i) {
        const Bar& bar = chart.bars[i];
        const BarLayout::Placed& placed = layout.bars[i];
        painter.setPen(Qt::NoPen);
        for (qsizetype s = 0; s < bar.segments.size() && s < placed.segments.size(); ++s)
            painter.fillRect(placed.segments[s], bar.segments[s].color);
        if (!placed.outline.isNull()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(chart.outlineColor, 1.5));
            // Inset by half the 1.5 pen width so the stroke stays inside the placed rectangle.
            painter.drawRect(placed.outline.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        painter.setPen(text);
        if (!placed.nameBox.isNull()) {
            painter.setFont(fonts.name);
            const QString name = QFontMetricsF(fonts.name).elidedText(bar.name, Qt::ElideRight, placed.nameBox.width());
            painter.drawText(placed.nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        painter.setFont(fonts.value);
        painter.drawText(placed.valueBox, Qt::AlignLeft | Qt::AlignVCenter, bar.valueText);
    }
    // Restores the caller's pen, brush, font and render hints changed above.
    painter.restore();
}

} // namespace chart
