/*
 * Paints the report's charts with QPainter into a given rectangle, as vector lines and text. A
 * line chart draws its legend at the top, then sets a value axis from zero through every value in
 * nice steps, shrinks the plot to leave room for the tick texts and rotated category labels, and
 * draws grid, axes, lines, markers and a thinned set of labels. A pie draws its title, sizes the
 * circle to leave room for outside labels, fills its slices clockwise from twelve o'clock and
 * joins each label to its slice by a leader line.
 */
#include "report_drawings.h"

#include "report.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace report {
namespace {

const TextStyle kLegendStyle{13, QFont::Bold, false};
const TextStyle kLabelStyle{11, QFont::Normal, false};
const QColor kAxisInk(0x44, 0x44, 0x44);
const QColor kGridInk(0xD0, 0xD0, 0xD0);
constexpr double kLineWidth = 2;
constexpr double kMarker = 5;
constexpr int kMostMarkers = 80; // beyond this the markers would merge into the line
// 1/sqrt(2), the sine and cosine of 45 degrees, the angle of the category labels.
constexpr double kRootHalf = 0.70710678118654752;

QPen seriesPen(const Series& series)
{
    QPen pen(series.color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (series.dashed) {
        // Flat caps keep each dash the length of its pattern; round caps would extend every dash
        // past both its ends.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({4, 2}); // in line widths: 8 drawn, 4 left out
    }
    return pen;
}

// Round and filled, or square and hollow.
void drawMarker(QPainter& painter, const Series& series, const QPointF& at)
{
    // Saved and restored so the marker's thin pen and fill do not carry over to the next line
    // drawn.
    painter.save();
    painter.setPen(QPen(series.color, 1.2));
    if (series.dashed) {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(at.x() - kMarker / 2, at.y() - kMarker / 2, kMarker, kMarker));
    } else {
        painter.setBrush(series.color);
        painter.drawEllipse(at, kMarker / 2, kMarker / 2);
    }
    painter.restore();
}

double legendHeight()
{
    // One line of the bold legend font plus 6.
    return QFontMetricsF(font(kLegendStyle)).height() + 6;
}

void drawLegend(QPainter& painter, const QRectF& band, const QList<Series>& series)
{
    const QFontMetricsF metrics(font(kLegendStyle));
    constexpr double sample = 30, gap = 6, between = 24;
    // The whole row's width, each entry's sample, gap, name and spacing, less the spacing after
    // the last, so the row can be centred in the band.
    double width = 0;
    for (const Series& s : series)
        width += sample + gap + metrics.horizontalAdvance(s.name) + between;
    width -= between;
    double x = band.center().x() - width / 2;
    const double y = band.center().y();
    painter.setFont(font(kLegendStyle));
    for (const Series& s : series) {
        painter.setPen(seriesPen(s));
        // Each entry shows a stretch of the series' line with its marker at the middle, in the pen
        // and marker the chart uses.
        painter.drawLine(QPointF(x, y), QPointF(x + sample, y));
        drawMarker(painter, s, QPointF(x + sample / 2, y));
        x += sample + gap;
        const double text = metrics.horizontalAdvance(s.name);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x, band.top(), text + 2, band.height()), Qt::AlignLeft | Qt::AlignVCenter, s.name);
        x += text + between;
    }
}

// Diagonal lines across a shape: a hatch drawn as lines, which any page resolution keeps.
void hatch(QPainter& painter, const QPainterPath& shape, QColor ink)
{
    painter.save();
    // Clipping to the shape keeps the strokes inside it; intersecting keeps any clip already set.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(QPen(ink, 1.2));
    const QRectF box = shape.boundingRect();
    // Lines rise at 45 degrees, 6 apart along x, starting one box height left of the box so the
    // first lines still cover its lower left. A box 100 wide and 40 high gets 24 lines.
    for (double x = box.left() - box.height(); x < box.right(); x += 6)
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    painter.restore();
}

} // namespace

// Aims at five intervals and rounds the raw step up to 1, 2, 5 or 10 times its power of ten: span
// 37 gives raw 7.4 and step 10; span 0.8 gives raw 0.16 and step 0.2. A span of zero or less gives
// 1.
double niceStep(double span)
{
    if (span <= 0)
        return 1;
    const double raw = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

QList<int> labelledCategories(int first, int last, double spacing, double lineHeight, int bold)
{
    // Neighbouring labels at 315 degrees lie spacing / sqrt(2) apart, across their lines.
    const int every = spacing > 0 ? std::max(1, int(std::ceil(lineHeight / (spacing * kRootHalf) - 1e-9))) : 1;
    // Counting from the bold category keeps its label among those drawn; when it is not in view,
    // counting starts at first.
    const int anchor = bold >= first && bold <= last ? bold : first;
    QList<int> shown;
    for (int i = first; i <= last; ++i)
        if (((i - anchor) % every + every) % every == 0)
            shown << i;
    return shown;
}

void paintLineChart(QPainter& painter, const QRectF& area, const LineChart& chart)
{
    // The view is clamped to the categories that exist; when that leaves none, only the legend is
    // drawn.
    const int first = std::max(0, chart.first);
    const int last = std::min<int>(chart.last, int(chart.categories.size()) - 1);
    const QRectF legend(area.left(), area.top(), area.width(), legendHeight());
    drawLegend(painter, legend, chart.series);
    if (last < first)
        return;

    // The value axis spans every value of the lines shown, from zero, in nice steps.
    double low = 0, high = 0;
    for (const Series& s : chart.series)
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // Both stay 0 only with no values or all of them zero; the axis then runs from 0 to 1.
    if (high <= low)
        high = low + 1;
    const double step = niceStep(high - low);
    // The ends are rounded out to whole steps: values from 0 to 37 give step 10 and ticks 0, 10,
    // 20, 30 and 40.
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    QList<double> ticks;
    QStringList tickTexts;
    // The half-step margin lets the last tick through despite the rounding that adding up v
    // accumulates.
    for (double v = low; v <= high + step / 2; v += step) {
        // A tick within a millionth of a step from zero is taken as exactly 0, not the leftover of
        // the additions.
        const double tick = std::abs(v) < step / 1e6 ? 0 : v;
        ticks << tick;
        tickTexts << (chart.valueLabel ? chart.valueLabel(tick) : QString::number(tick));
    }

    const QFont labelFont = font(kLabelStyle);
    TextStyle boldStyle = kLabelStyle;
    boldStyle.weight = QFont::Bold;
    const QFont boldFont = font(boldStyle);
    const QFontMetricsF metrics(labelFont), boldMetrics(boldFont);
    const double lineHeight = metrics.height();
    double widestTick = 0;
    for (const QString& text : tickTexts)
        widestTick = std::max(widestTick, metrics.horizontalAdvance(text));
    double longestCategory = 0;
    for (int i = first; i <= last; ++i)
        longestCategory = std::max(longestCategory, boldMetrics.horizontalAdvance(chart.categories[i]));
    // A label at 45 degrees drops its length times 1/sqrt(2); with a line and 10 added, the band
    // is capped at 40 percent of the area's height.
    const double bottomBand = std::min(area.height() * 0.4, longestCategory * kRootHalf + lineHeight + 10);
    // Half a line of room, so the top tick's text, centred on its line, clears the legend.
    const double plotTop = legend.bottom() + 10 + lineHeight / 2;
    // The widest tick text plus 12 on the left, 20 kept free on the right.
    const QRectF plotArea(area.left() + widestTick + 12, plotTop, area.width() - widestTick - 12 - 20,
                          area.bottom() - bottomBand - plotTop);
    // When the area leaves no plot, the legend is all that is drawn.
    if (plotArea.height() <= 0 || plotArea.width() <= 0)
        return;

    const int count = last - first + 1;
    // Each category gets an equal slot with its point in the middle: 600 across 12 categories
    // gives slots of 50, the first point 25 from the left.
    const double spacing = plotArea.width() / count;
    const auto xOf = [&](int i) { return plotArea.left() + (i - first + 0.5) * spacing; };
    // Linear, with low at the plot's bottom and high at its top.
    const auto yOf = [&](double v) { return plotArea.bottom() - (v - low) / (high - low) * plotArea.height(); };

    // Grid lines and value labels.
    painter.setFont(labelFont);
    for (qsizetype t = 0; t < ticks.size(); ++t) {
        const double y = yOf(ticks[t]);
        painter.setPen(QPen(kGridInk, 0.6));
        painter.drawLine(QPointF(plotArea.left(), y), QPointF(plotArea.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - lineHeight / 2, widestTick + 6, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, tickTexts[t]);
    }
    painter.setPen(QPen(kAxisInk, 1));
    painter.drawLine(plotArea.bottomLeft(), plotArea.bottomRight());
    painter.drawLine(plotArea.bottomLeft(), plotArea.topLeft());

    // The lines over the categories in view.
    painter.save();
    // Widened by a marker size so markers on the plot's edges are drawn whole.
    painter.setClipRect(plotArea.adjusted(-kMarker, -kMarker, kMarker, kMarker), Qt::IntersectClip);
    for (const Series& s : chart.series) {
        QPolygonF points;
        // Values are indexed by category, so a series shorter than the view stops early.
        for (int i = first; i <= last && i < s.values.size(); ++i)
            points << QPointF(xOf(i), yOf(s.values[i]));
        painter.setPen(seriesPen(s));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
        // Markers are drawn only up to 80 categories in view.
        if (count <= kMostMarkers)
            for (const QPointF& at : points)
                drawMarker(painter, s, at);
    }
    painter.restore();

    // Week labels at 315 degrees, ending under their category, every n-th one where they would overlap.
    const int bold = [&] {
        for (int i = first; i <= last; ++i)
            if (!chart.bold.isEmpty() && chart.categories[i] == chart.bold)
                return i;
        return -1;
    }();
    painter.setPen(Qt::black);
    for (const int i : labelledCategories(first, last, spacing, lineHeight, bold)) {
        const bool isBold = i == bold;
        painter.setFont(isBold ? boldFont : labelFont);
        const double width = (isBold ? boldMetrics : metrics).horizontalAdvance(chart.categories[i]) + 1;
        painter.save();
        // The origin goes just below the category's point and turns 45 degrees counterclockwise;
        // the text ends at the origin, right-aligned, so the label runs down to the left from its
        // category.
        painter.translate(xOf(i), plotArea.bottom() + 6);
        painter.rotate(315);
        painter.drawText(QRectF(-width, -lineHeight / 2, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         chart.categories[i]);
        painter.restore();
    }
}

void paintPie(QPainter& painter, const QRectF& area, const QString& title, const QList<PieSlice>& slices)
{
    const QFontMetricsF titleMetrics(font(kLegendStyle));
    painter.setFont(font(kLegendStyle));
    painter.setPen(Qt::black);
    const QRectF titleBox(area.left(), area.top(), area.width(), titleMetrics.height() + 4);
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);

    TextStyle nameStyle = kLabelStyle;
    nameStyle.size = 12;
    TextStyle valueStyle = nameStyle;
    valueStyle.weight = QFont::Bold;
    const QFontMetricsF nameMetrics(font(nameStyle)), valueMetrics(font(valueStyle));
    double labelWidth = 0;
    for (const PieSlice& slice : slices)
        labelWidth = std::max({labelWidth, nameMetrics.horizontalAdvance(slice.name),
                               valueMetrics.horizontalAdvance(slice.valueText)});
    const double labelHeight = nameMetrics.height() + valueMetrics.height();
    const QRectF room = QRectF(area.left(), titleBox.bottom() + 6, area.width(), area.bottom() - titleBox.bottom() - 6);
    // The circle leaves room above and below for a label's two lines and beside it for the widest
    // label plus 28: the leader's 12 out, 12 across and 4 before the text. Below 10 across, only
    // the title is drawn.
    const double diameter = std::min(room.height() - 2 * labelHeight - 20, room.width() - 2 * (labelWidth + 28));
    if (diameter <= 10)
        return;
    const QRectF circle(room.center().x() - diameter / 2, room.center().y() - diameter / 2, diameter, diameter);

    double total = 0;
    for (const PieSlice& slice : slices)
        total += std::max(0.0, slice.value);
    // With nothing positive the pie is drawn as an outline, and its labels sit at equal spans of
    // 360 divided by the number of slices.
    if (total <= 0) {
        painter.setPen(QPen(kAxisInk, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    // Clockwise from twelve o'clock, as the screen's pie.
    double start = 90;
    for (const PieSlice& slice : slices) {
        // Negative spans run clockwise in arcTo's degrees: values 3 and 1 give spans of -270 and
        // -90. Negative values count as zero.
        const double span = total > 0 ? -360 * std::max(0.0, slice.value) / total : -360.0 / slices.size();
        if (total > 0) {
            QPainterPath path;
            path.moveTo(circle.center());
            path.arcTo(circle, start, span);
            path.closeSubpath();
            painter.fillPath(path, slice.color);
            if (slice.hatched)
                hatch(painter, path, Qt::white);
            // Each slice is filled, hatched when asked, then outlined in white so neighbouring
            // slices stay apart.
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        // The label outside the slice's middle, joined to it by a line.
        const double middle = (start + span / 2) * std::numbers::pi / 180;
        // y is negated because y grows downward on the page: the first slice of 3 and 1 has its
        // middle at -45 degrees, direction (0.71, 0.71), to the lower right.
        const QPointF direction(std::cos(middle), -std::sin(middle));
        const double r = diameter / 2;
        const QPointF edge = circle.center() + direction * r;
        const QPointF elbow = circle.center() + direction * (r + 12);
        // Labels on the right start past the leader's end; those on the left end before it,
        // right-aligned.
        const bool right = direction.x() >= 0;
        const QPointF end = elbow + QPointF(right ? 12 : -12, 0);
        painter.setPen(QPen(kAxisInk, 0.8));
        painter.drawPolyline(QPolygonF({edge, elbow, end}));
        // Centred on the leader's end, with the name above the value.
        const QRectF label(right ? end.x() + 4 : end.x() - 4 - labelWidth, end.y() - labelHeight / 2, labelWidth,
                           labelHeight);
        const Qt::Alignment side = right ? Qt::AlignLeft : Qt::AlignRight;
        painter.setPen(Qt::black);
        painter.setFont(font(nameStyle));
        painter.drawText(QRectF(label.left(), label.top(), label.width(), nameMetrics.height()), side | Qt::AlignVCenter,
                         slice.name);
        painter.setFont(font(valueStyle));
        painter.drawText(QRectF(label.left(), label.top() + nameMetrics.height(), label.width(), valueMetrics.height()),
                         side | Qt::AlignVCenter, slice.valueText);
        start += span;
    }
}

} // namespace report
