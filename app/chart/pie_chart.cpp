/*
 * Lays a pie out and paints it. layOutPie turns slice values into clockwise angles, then shrinks
 * the radius in steps of 2 from 0.7 of half the room's shorter side until every label fits inside
 * the room and overlaps no other, each pushed out on its connector until it clears the rim or its
 * arm reaches 1.5 radii. paintPie draws from that PieLayout, pairing its slices with the Pie's by
 * index. Negative values count as zero, and a pie whose values sum to nothing gets equal slices
 * drawn as a bare outline.
 */
#include "pie_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chart {
namespace {

constexpr double kLargestPie = 0.7; // of the room's shorter side
constexpr double kGap = 5;          // between the rim and a connector's start
constexpr double kRun = 10;         // a connector's level part
constexpr double kTextGap = 3;      // between a connector's end and its label
constexpr double kRoom = 4;         // between a label and the area's edge
const QColor kConnectorInk(0x75, 0x75, 0x75);

double total(const Pie& pie)
{
    // Negative values add nothing, so a slice of -5 weighs the same as one of 0.
    double sum = 0;
    for (const Slice& slice : pie.slices)
        sum += std::max(0.0, slice.value);
    return sum;
}

// A label's box and its connector, the pie's centre at the origin: out from
// the rim along the slice's middle (at angle degrees clockwise from twelve
// o'clock, never straight down), then level and outward to the text.
QRectF labelBox(double radius, double angle, double arm, QSizeF text, QPolygonF* connector)
{
    // Folds any angle into [0, 360): -30 becomes 330, 400 becomes 40.
    angle = std::fmod(std::fmod(angle, 360) + 360, 360);
    // Keeps the elbow at least 10 degrees off straight down, so the label always has a side: 175
    // and 180 become 170, 185 becomes 190.
    if (angle > 170 && angle <= 180)
        angle = 170;
    if (angle > 180 && angle < 190)
        angle = 190;
    const double rad = angle * std::numbers::pi / 180;
    // Qt's y grows downward, so 0 degrees points up and 90 points right.
    const QPointF direction(std::sin(rad), -std::cos(rad));
    const QPointF elbow = direction * (radius + kGap + arm);
    // Slices in the right half put their labels right of the elbow, the rest to the left.
    const bool right = angle < 180;
    const QPointF end = elbow + QPointF(right ? kRun : -kRun, 0);
    // The connector starts one unit past the rim, clear of the slice's white outline.
    if (connector)
        *connector = QPolygonF({direction * (radius + 1), elbow, end});
    QRectF box(QPointF(), text);
    box.moveCenter(end);
    if (right)
        box.moveLeft(end.x() + kTextGap);
    else
        box.moveRight(end.x() - kTextGap);
    return box;
}

bool clearOfPie(const QRectF& box, double radius)
{
    // The box's point nearest the centre: a box spanning x 50..80 and y -10..10 gives (50, 0), 50
    // away, so it clears a radius of 40.
    const QPointF nearest(std::clamp(0.0, box.left(), box.right()), std::clamp(0.0, box.top(), box.bottom()));
    return std::hypot(nearest.x(), nearest.y()) > radius + 1;
}

QSizeF textSize(const QStringList& lines, const QFontMetricsF& metrics)
{
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Two units of slack past the rounded-up width; the height stacks one font line per label
    // line, so an empty label is 0 high.
    return QSizeF(std::ceil(width) + 2, metrics.height() * lines.size());
}

// Diagonal lines across a shape, which any page resolution keeps.
void hatch(QPainter& painter, const QPainterPath& shape, QColor ink)
{
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(QPen(ink, 1.2));
    const QRectF box = shape.boundingRect();
    // Lines rise at 45 degrees, 6 apart; starting one box height left of the box lets the first
    // line's top end reach the left edge, so the whole box is covered.
    for (double x = box.left() - box.height(); x < box.right(); x += 6)
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    painter.restore();
}

} // namespace

PieLayout layOutPie(const Pie& pie, const QRectF& area, const PieFonts& fonts)
{
    PieLayout layout;
    layout.area = area;
    // Without slices the layout has no title box or circle; paintPie shows the hint instead.
    if (pie.slices.isEmpty())
        return layout;
    QRectF room = area.adjusted(kRoom, kRoom, -kRoom, -kRoom);
    if (!pie.title.isEmpty()) {
        const QFontMetricsF metrics(fonts.title);
        // The title spans the full area width, while the pie's room stays inset by kRoom.
        layout.titleBox = QRectF(area.left(), area.top() + kRoom, area.width(), metrics.height());
        room.setTop(layout.titleBox.bottom() + kRoom);
    }
    const double side = std::min(room.width(), room.height());
    // No room for a pie: the title is kept, the circle stays empty and no slice is placed.
    if (side <= 0)
        return layout;

    // Clockwise from twelve o'clock; an empty pie shares its circle evenly.
    const double sum = total(pie);
    QList<double> starts, spans; // clockwise from twelve o'clock
    double start = 0;
    for (const Slice& slice : pie.slices) {
        // Values 3 and 1 give spans of 270 and 90 starting at 0 and 270; four slices summing to
        // zero get 90 each.
        const double span = sum > 0 ? 360 * std::max(0.0, slice.value) / sum : 360.0 / pie.slices.size();
        starts << start;
        spans << span;
        start += span;
    }
    const QFontMetricsF metrics(fonts.label);
    QList<QSizeF> texts;
    for (const Slice& slice : pie.slices)
        texts << textSize(slice.label, metrics);

    const QPointF centre = room.center();
    // The room with the pie's centre at the origin, the frame labelBox works in.
    const QRectF inside = room.translated(-centre);
    double radius = kLargestPie * side / 2;
    QList<double> arms(pie.slices.size(), 0);
    // The first radius that fits is the largest, since the search only shrinks.
    for (; radius > 4; radius -= 2) {
        QList<QRectF> boxes;
        for (qsizetype i = 0; i < pie.slices.size(); ++i) {
            const double angle = starts[i] + spans[i] / 2;
            double arm = 4;
            // Each pass lengthens the arm by 2 until the label clears the rim or the arm reaches
            // 1.5 radii.
            while (arm < 1.5 * radius && !clearOfPie(labelBox(radius, angle, arm, texts[i], nullptr), radius))
                arm += 2;
            arms[i] = arm;
            boxes << labelBox(radius, angle, arm, texts[i], nullptr);
        }
        bool fits = true;
        // A radius fits when every box lies in the room and no two boxes intersect.
        for (qsizetype i = 0; i < boxes.size() && fits; ++i) {
            fits = inside.contains(boxes[i]);
            for (qsizetype j = 0; j < i && fits; ++j)
                fits = !boxes[i].intersects(boxes[j]);
        }
        if (fits)
            break;
    }
    // No radius above 4 fits: only the title is laid out.
    if (radius <= 4)
        return layout;
    layout.circle = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    for (qsizetype i = 0; i < pie.slices.size(); ++i) {
        PieLayout::Placed placed;
        // Turns clockwise-from-twelve into Qt's counter-clockwise-from-three: a slice starting at
        // 0 spanning 90 becomes start 90, span -90, which runs clockwise to three o'clock.
        placed.start = 90 - starts[i];
        placed.span = -spans[i];
        placed.labelBox
            = labelBox(radius, starts[i] + spans[i] / 2, arms[i], texts[i], &placed.connector).translated(centre);
        placed.connector.translate(centre);
        layout.slices << placed;
    }
    return layout;
}

void paintPie(QPainter& painter, const Pie& pie, const PieLayout& layout, const PieFonts& fonts, QColor text,
              QColor hint)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The hint wraps inside the area with 16 units of margin on each side.
    if (pie.slices.isEmpty()) {
        painter.setPen(hint);
        painter.setFont(fonts.label);
        painter.drawText(layout.area.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, pie.hint);
        painter.restore();
        return;
    }
    if (!layout.titleBox.isEmpty()) {
        painter.setPen(text);
        painter.setFont(fonts.title);
        painter.drawText(layout.titleBox, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetricsF(fonts.title).elidedText(pie.title, Qt::ElideRight, layout.titleBox.width()));
    }
    if (layout.circle.isEmpty()) {
        painter.restore();
        return;
    }
    // With nothing to divide, only the circle's outline is drawn, but connectors and labels still
    // are.
    const bool empty = total(pie) <= 0;
    if (empty) {
        painter.setPen(QPen(kConnectorInk, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(layout.circle);
    }
    const QFontMetricsF metrics(fonts.label);
    // Bounded by both lists, so a layout with fewer slices than the pie never reads past its end.
    for (qsizetype i = 0; i < pie.slices.size() && i < layout.slices.size(); ++i) {
        const Slice& slice = pie.slices[i];
        const PieLayout::Placed& placed = layout.slices[i];
        // A zero-span slice gets no wedge, yet its connector and label are still drawn.
        if (!empty && placed.span != 0) {
            QPainterPath path;
            path.moveTo(layout.circle.center());
            path.arcTo(layout.circle, placed.start, placed.span);
            path.closeSubpath();
            painter.fillPath(path, slice.color);
            if (slice.hatched)
                hatch(painter, path, Qt::white);
            // The white outline parts neighbouring wedges of similar colours.
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        painter.setPen(QPen(kConnectorInk, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(placed.connector);
        painter.setPen(text);
        painter.setFont(fonts.label);
        // Labels right of centre are aligned left and the others right, so the text sits against
        // its connector's end.
        const Qt::Alignment side
            = placed.labelBox.center().x() >= layout.circle.center().x() ? Qt::AlignLeft : Qt::AlignRight;
        // Each label line gets its own row of one font line inside the box.
        for (qsizetype l = 0; l < slice.label.size(); ++l)
            painter.drawText(QRectF(placed.labelBox.left(), placed.labelBox.top() + l * metrics.height(),
                                    placed.labelBox.width(), metrics.height()),
                             side | Qt::AlignVCenter, slice.label[l]);
    }
    painter.restore();
}

} // namespace chart
