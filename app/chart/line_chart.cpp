#include "line_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace chart {
namespace {

constexpr int kLabelSize = 12;
constexpr int kCaptionSize = 11;
constexpr int kTipSize = 13;
constexpr double kRootHalf = 0.70710678118654752;
constexpr double kLabelGap = 1;  // at least this much between neighbouring week labels
constexpr double kLabelDrop = 6; // from the plot's bottom to where a week label ends
constexpr double kTickGap = 6;   // between a value label and the plot
constexpr double kRightMargin = 16;
constexpr double kMarker = 7;       // a marker's diameter
constexpr double kMarkersApart = 5; // the least pitch at which markers stand apart from the line
constexpr double kTipGap = 4;       // between a tooltip and its point, or another tooltip
const QColor kTrackballInk(60, 60, 60);
const QColor kTipBackground(0x42, 0x42, 0x42);

QFont sized(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    // Laid out and drawn with the same outlines on a screen and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont tipFont(const QFont& base, QFont::Weight weight)
{
    return sized(base, kTipSize, weight);
}

// The two tooltips of one week: the upper point's box above it and the lower
// point's box below it, inside the plot and never over each other.
void placeApart(QRectF& upper, double upperY, QRectF& lower, double lowerY, const QRectF& plot)
{
    upper.moveBottom(upperY - kTipGap);
    lower.moveTop(lowerY + kTipGap);
    if (upper.top() < plot.top())
        upper.moveTop(plot.top());
    if (lower.top() < upper.bottom() + kTipGap)
        lower.moveTop(upper.bottom() + kTipGap);
    if (lower.bottom() > plot.bottom()) {
        lower.moveBottom(plot.bottom());
        upper.moveBottom(lower.top() - kTipGap);
    }
}

QPen linePen(const Line& line)
{
    // Square caps: a solid line is drawn segment by segment, and each segment's
    // caps close the joins; round ones would cost many times more to fill.
    QPen pen(line.color, line.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (!line.dashes.isEmpty()) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(line.dashes);
    }
    // A thin line stays one device pixel wide at any scale, which the raster
    // engine strokes, dashed or not, on its fast path.
    pen.setCosmetic(line.width <= 1);
    return pen;
}

void drawMarkers(QPainter& painter, Marker marker, QColor color, const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    painter.setPen(QPen(color, 1));
    if (marker == Marker::Square) {
        painter.setBrush(Qt::white);
        for (const QPointF& at : points)
            painter.drawRect(QRectF(at.x() - kMarker / 2, at.y() - kMarker / 2, kMarker, kMarker));
        return;
    }
    painter.setBrush(color);
    for (const QPointF& at : points)
        painter.drawEllipse(at, kMarker / 2, kMarker / 2);
}

// A solid line goes segment by segment, its caps making its joins: one
// polyline that turns back on itself at every week fills as one large,
// self-crossing shape, a hundred times slower. A dashed line keeps its
// dashes' rhythm across the weeks as one polyline.
void drawRun(QPainter& painter, const QPolygonF& run, bool solid)
{
    if (!solid || run.size() < 2) {
        painter.drawPolyline(run);
        return;
    }
    QList<QLineF> segments;
    segments.reserve(run.size() - 1);
    for (qsizetype i = 1; i < run.size(); ++i)
        segments.append(QLineF(run[i - 1], run[i]));
    painter.drawLines(segments);
}

void drawSample(QPainter& painter, const Line& line, QPointF from, QPointF to)
{
    painter.setPen(linePen(line));
    painter.drawLine(from, to);
    if (line.marker != Marker::None)
        drawMarkers(painter, line.marker, line.color, QPolygonF({(from + to) / 2}));
}

} // namespace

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

QColor lighterTone(QColor color)
{
    const auto toWhite = [](int channel) { return channel + (255 - channel) * 2 / 5; };
    return QColor(toWhite(color.red()), toWhite(color.green()), toWhite(color.blue()));
}

QFont labelFont(const QFont& base, bool bold)
{
    return sized(base, kLabelSize, bold ? QFont::Bold : QFont::Normal);
}

int Layout::categoryAt(double x) const
{
    if (last < first || pitch() <= 0)
        return -1;
    const int index = int(std::floor((x - plot.left()) / pitch())) + first;
    return index >= first && index <= last ? index : -1;
}

std::optional<double> Layout::labelAt(QPointF at) const
{
    if (at.y() > plot.bottom()) {
        // A week label rises at 45 degrees to its category: it meets the axis
        // at x + (y - where the labels end).
        const int index = categoryAt(at.x() + (at.y() - (plot.bottom() + kLabelDrop)));
        for (const Label& label : categoryLabels)
            if (label.value == index && label.box.contains(at))
                return label.value;
    }
    if (at.x() < plot.left())
        for (const Label& label : valueLabels)
            if (label.box.contains(at))
                return label.value;
    return std::nullopt;
}

Layout layOut(const LineChart& chart, const QRectF& area, const QFont& font)
{
    Layout layout;
    layout.area = area;
    layout.labelFont = labelFont(font);
    const int count = int(chart.categories.size());
    if (count > 0) {
        const int from = chart.first < 0 ? 0 : std::min(chart.first, count - 1);
        const int to = chart.last < 0 ? count - 1 : std::min(chart.last, count - 1);
        layout.first = std::min(from, to);
        layout.last = std::max(from, to);
    }

    // The value axis spans every value of the visible lines, in view or not,
    // from zero, in nice steps.
    double low = 0, high = 0;
    for (const Line& line : chart.lines) {
        if (!line.visible)
            continue;
        for (const std::optional<double>& value : line.values)
            if (value) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
    }
    if (high <= low)
        high = low + 1;
    const double step = niceStep(high - low);
    layout.low = std::floor(low / step) * step;
    layout.high = std::ceil(high / step) * step;

    const QFontMetricsF metrics(layout.labelFont);
    const double lineHeight = metrics.height();
    double widest = 0;
    for (double v = layout.low; v <= layout.high + step / 2; v += step) {
        const double tick = std::abs(v) < step / 1e6 ? 0 : v;
        const QString text = chart.valueLabel ? chart.valueLabel(tick) : QString::number(tick);
        widest = std::max(widest, metrics.horizontalAdvance(text));
        layout.valueLabels.append({text, QRectF(), tick, false});
    }
    const QFont captionFont = sized(font, kCaptionSize, QFont::Normal);
    const QFontMetricsF captionMetrics(captionFont);
    const double captionHeight = chart.caption.isEmpty() ? 0 : captionMetrics.height() + 4;

    // Across: the value labels, the plot, a margin. The week labels' band
    // below follows from the longest label drawn, which the plot's width decides.
    const double left = area.left() + widest + 2 * kTickGap;
    const double top = area.top() + std::max(8.0, lineHeight / 2 + 2) + captionHeight;
    layout.plot = QRectF(left, top, std::max(0.0, area.right() - kRightMargin - left), 0);

    // Slanted labels n weeks apart stand n * pitch / sqrt(2) apart: every n-th
    // shows, n the smallest that leaves a gap, counted from the bold week so
    // that its label always shows.
    const int bold = chart.bold.isEmpty() ? -1 : int(chart.categories.indexOf(chart.bold));
    const double pitch = layout.pitch();
    int every = 1;
    while (pitch > 0 && every * pitch * kRootHalf < lineHeight + kLabelGap && every < count)
        ++every;
    const int anchor = std::max(0, bold);
    // The band under the plot fits each label drawn as if it were bold, so that
    // choosing another week seldom moves more than the labels.
    const QFontMetricsF boldMetrics(labelFont(font, true));
    double longest = 0;
    for (int i = layout.first; i <= layout.last; ++i) {
        if (((i - anchor) % every + every) % every != 0)
            continue;
        const bool isBold = !chart.bold.isEmpty() && chart.categories[i] == chart.bold;
        const double boldWidth = boldMetrics.horizontalAdvance(chart.categories[i]);
        longest = std::max(longest, boldWidth);
        const double width = isBold ? boldWidth : metrics.horizontalAdvance(chart.categories[i]);
        layout.categoryLabels.append({chart.categories[i], QRectF(0, 0, width, 0), double(i), isBold});
    }
    const double band = std::min(area.height() * 0.4, (longest + lineHeight) * kRootHalf + kLabelDrop + 8);
    layout.plot.setBottom(std::max(top, area.bottom() - band));

    for (Label& label : layout.valueLabels) {
        const double y = layout.yOf(label.value);
        label.box = QRectF(area.left(), y - lineHeight / 2, left - kTickGap - area.left(), lineHeight);
    }
    if (!chart.caption.isEmpty()) {
        // Right-aligned over the value labels, unless it is wider than their column.
        const double width = captionMetrics.horizontalAdvance(chart.caption);
        const double right = std::max(left - kTickGap, area.left() + width + 4);
        layout.captionBox
            = QRectF(right - width, top - lineHeight / 2 - 2 - captionMetrics.height(), width, captionMetrics.height());
    }
    for (Label& label : layout.categoryLabels) {
        const double x = layout.xOf(label.value);
        const double reach = label.box.width() * kRootHalf;
        label.box = QRectF(x - reach - 4, layout.plot.bottom(), reach + 8, reach + 12);
    }
    return layout;
}

QList<QPolygonF> runsInView(const Line& line, int first, int last)
{
    QList<QPolygonF> runs;
    const int from = std::max(0, first - 1);
    const int to = std::min(int(line.values.size()) - 1, last + 1);
    for (int i = from; i <= to; ++i) {
        if (!line.values[i])
            continue;
        if (i == from || !line.values[i - 1])
            runs.emplaceBack();
        runs.last().append(QPointF(i, *line.values[i]));
    }
    return runs;
}

QList<Tip> placeTooltips(const LineChart& chart, const Layout& layout)
{
    QList<Tip> tips;
    const int at = chart.trackball;
    if (at < layout.first || at > layout.last || !chart.tooltip)
        return tips;
    const QFontMetricsF metrics(tipFont(layout.labelFont, QFont::Medium)),
        detail(tipFont(layout.labelFont, QFont::Normal));
    for (int i = 0; i < chart.lines.size(); ++i) {
        const Line& line = chart.lines[i];
        if (!line.visible || !line.tracked || at >= line.values.size() || !line.values[at])
            continue;
        const QPointF point(layout.xOf(at), layout.yOf(*line.values[at]));
        const Tooltip content = chart.tooltip(i, at);
        const double w = std::ceil(std::max(metrics.horizontalAdvance(content.text),
                                            content.detail.isEmpty() ? 0 : detail.horizontalAdvance(content.detail)))
            + 26;
        const double h = std::ceil(metrics.height() + (content.detail.isEmpty() ? 0 : detail.height())) + 8;
        QRectF box(point.x() + 8, point.y() - h - kTipGap, w, h);
        if (box.right() > layout.plot.right())
            box.moveRight(point.x() - 8);
        if (box.top() < layout.plot.top())
            box.moveTop(point.y() + kTipGap); // no room above: below the point
        tips.append({i, point, box, content});
    }
    if (tips.size() == 2 && tips[0].box.intersects(tips[1].box)) {
        const bool firstAbove = tips[0].point.y() <= tips[1].point.y();
        Tip& upper = firstAbove ? tips[0] : tips[1];
        Tip& lower = firstAbove ? tips[1] : tips[0];
        placeApart(upper.box, upper.point.y(), lower.box, lower.point.y(), layout.plot);
    }
    return tips;
}

void paint(QPainter& painter, const LineChart& chart, const Layout& layout, const Inks& inks)
{
    paintPlot(painter, chart, layout, inks);
    paintWeekLabels(painter, layout, inks);
}

void paintPlot(QPainter& painter, const LineChart& chart, const Layout& layout, const Inks& inks)
{
    const QRectF& plot = layout.plot;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Grid lines, the axes, the value labels and the caption over them.
    QPen grid(inks.grid, 1);
    grid.setCosmetic(true);
    painter.setPen(grid);
    for (const Label& label : layout.valueLabels) {
        const double y = layout.yOf(label.value);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(QPen(inks.axis, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(inks.text);
    painter.setFont(layout.labelFont);
    for (const Label& label : layout.valueLabels)
        painter.drawText(label.box, Qt::AlignRight | Qt::AlignVCenter, label.text);
    if (!chart.caption.isEmpty()) {
        painter.setFont(sized(layout.labelFont, kCaptionSize, QFont::Normal));
        painter.drawText(layout.captionBox, Qt::AlignRight | Qt::AlignVCenter, chart.caption);
    }

    // The lines over the categories in view, each running off the plot's edges;
    // markers while they stand apart, and on any week alone between gaps.
    if (layout.last >= layout.first) {
        painter.save();
        painter.setClipRect(plot.adjusted(0, -kMarker, 0, kMarker), Qt::IntersectClip);
        const bool markers = layout.pitch() >= kMarkersApart;
        for (const Line& line : chart.lines) {
            if (!line.visible)
                continue;
            const QPen pen = linePen(line);
            for (QPolygonF run : runsInView(line, layout.first, layout.last)) {
                for (QPointF& point : run)
                    point = QPointF(layout.xOf(point.x()), layout.yOf(point.y()));
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                drawRun(painter, run, line.dashes.isEmpty());
                if (run.size() == 1 || (markers && line.marker != Marker::None))
                    drawMarkers(painter, line.marker == Marker::None ? Marker::Dot : line.marker, line.color, run);
            }
        }
        if (chart.partial >= layout.first && chart.partial <= layout.last) {
            for (const Line& line : chart.lines) {
                const std::optional<double> value = line.values.value(chart.partial);
                if (!line.visible || line.marker == Marker::None || !value)
                    continue;
                painter.setPen(QPen(line.color, 2));
                painter.setBrush(Qt::white); // open, as the card shows through
                painter.drawEllipse(QPointF(layout.xOf(chart.partial), layout.yOf(*value)), kMarker * 0.7,
                                    kMarker * 0.7);
            }
        }
        painter.restore();
    }
    painter.restore();
}

void paintWeekLabels(QPainter& painter, const Layout& layout, const Inks& inks)
{
    // Week labels at 315 degrees, each ending under its category.
    const QRectF& plot = layout.plot;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont regular = layout.labelFont, bold = labelFont(layout.labelFont, true);
    const double lineHeight = QFontMetricsF(regular).height();
    painter.setPen(inks.text);
    for (const Label& label : layout.categoryLabels) {
        painter.setFont(label.bold ? bold : regular);
        const double width = QFontMetricsF(painter.font()).horizontalAdvance(label.text) + 1;
        painter.save();
        painter.translate(layout.xOf(label.value), plot.bottom() + kLabelDrop);
        painter.rotate(315);
        painter.drawText(QRectF(-width, -lineHeight / 2, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         label.text);
        painter.restore();
    }
    painter.restore();
}

void paintTrackball(QPainter& painter, const Layout& layout, const QList<Tip>& tips)
{
    if (tips.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double x = tips.first().point.x();
    painter.setPen(QPen(kTrackballInk, 1));
    painter.drawLine(QPointF(x, layout.plot.top()), QPointF(x, layout.plot.bottom()));
    const QFont textFont = tipFont(layout.labelFont, QFont::Medium),
                detailFont = tipFont(layout.labelFont, QFont::Normal);
    const double textHeight = QFontMetricsF(textFont).height();
    for (const Tip& tip : tips) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kTipBackground);
        painter.drawRoundedRect(tip.box, 4, 4);
        // The value's line, its colour's square beside it, then the detail under it.
        const QRectF inside = tip.box.adjusted(20, 4, -4, -4);
        const QRectF first(inside.left(), inside.top(), inside.width(), textHeight);
        painter.setBrush(tip.content.color);
        painter.drawRect(QRectF(tip.box.left() + 6, first.center().y() - 4, 8, 8));
        painter.setPen(Qt::white);
        painter.setFont(textFont);
        painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, tip.content.text);
        if (!tip.content.detail.isEmpty()) {
            painter.setFont(detailFont);
            painter.drawText(QRectF(inside.left(), first.bottom(), inside.width(), inside.bottom() - first.bottom()),
                             Qt::AlignLeft | Qt::AlignVCenter, tip.content.detail);
        }
    }
    painter.restore();
}

void paintLegend(QPainter& painter, const QRectF& band, const QList<Line>& lines, const QFont& font, QColor text)
{
    const QFontMetricsF metrics(font);
    constexpr double sample = 30, gap = 6, between = 24;
    double width = -between;
    for (const Line& line : lines)
        if (line.visible)
            width += sample + gap + metrics.horizontalAdvance(line.name) + between;
    double x = band.center().x() - width / 2;
    const double y = band.center().y();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    for (const Line& line : lines) {
        if (!line.visible)
            continue;
        drawSample(painter, line, QPointF(x, y), QPointF(x + sample, y));
        x += sample + gap;
        const double name = metrics.horizontalAdvance(line.name);
        painter.setPen(text);
        painter.drawText(QRectF(x, band.top(), name + 2, band.height()), Qt::AlignLeft | Qt::AlignVCenter, line.name);
        x += name + between;
    }
    painter.restore();
}

} // namespace chart
