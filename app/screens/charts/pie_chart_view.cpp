#include "pie_chart_view.h"

#include <QAccessible>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kLargestPie = 0.7;
constexpr double kGap = 5;        // the chart's own gap between the rim and a connector
constexpr double kTextMargin = 8; // the label item's margins around its text
constexpr double kRoom = 4;       // between a label and the edge of the view

// Where a slice's label lies, the pie's centre at the origin: the connector
// leaves the rim at the slice's middle angle (clockwise from twelve o'clock,
// never straight down), then the text runs level and outward, above its underline.
QRectF labelBox(double radius, double angle, double arm, QSizeF text)
{
    angle = std::fmod(std::fmod(angle, 360) + 360, 360);
    if (angle > 170 && angle < 180)
        angle = 170;
    if (angle > 180 && angle < 190)
        angle = 190;
    const double reach = radius + kGap + radius * arm;
    const double rad = angle * M_PI / 180;
    const QPointF end(std::sin(rad) * reach, -std::cos(rad) * reach);
    QRectF box(QPointF(), text);
    box.moveBottom(end.y());
    if (angle < 180)
        box.moveLeft(end.x());
    else
        box.moveRight(end.x());
    return box;
}

bool clearOfPie(const QRectF& box, double radius)
{
    const QPointF nearest(std::clamp(0.0, box.left(), box.right()), std::clamp(0.0, box.top(), box.bottom()));
    return std::hypot(nearest.x(), nearest.y()) > radius + 1;
}

} // namespace

PieChartView::PieChartView(QWidget* parent) : QChartView(parent)
{
    auto* chart = new QChart;
    // QChartView made a chart of its own, which setChart below hands back to us.
    const std::unique_ptr<QChart> madeByView(QChartView::chart());
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont title = font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    chart->setTitleFont(title);
    series_ = new QPieSeries(chart);
    chart->addSeries(series_);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
}

void PieChartView::setSlices(const QList<Slice>& slices, const QString& title)
{
    slices_ = slices;
    series_->clear();
    for (const Slice& s : slices) {
        QPieSlice* slice = series_->append(s.canal, s.valor);
        slice->setColor(s.color);
        slice->setLabel(s.label);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelOutside);
    }
    chart()->setTitle(title);
    fit();
    viewport()->update();
    QAccessibleValueChangeEvent event(this, slices.isEmpty() ? hint_ : title);
    QAccessible::updateAccessibility(&event);
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void PieChartView::setHint(const QString& hint)
{
    hint_ = hint;
    viewport()->update();
}

void PieChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    const QString text = emptyText();
    if (text.isEmpty())
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::PlaceholderText));
    painter->setFont(font());
    const QRectF area = mapToScene(viewport()->rect()).boundingRect().adjusted(16, 16, -16, -16);
    painter->drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

// The largest pie, up to the usual size, whose labels all read in full
// inside the view, outside the pie and apart; each connector as short as
// that allows.
void PieChartView::fit()
{
    if (QGraphicsLayout* layout = chart()->layout())
        layout->activate();
    const QRectF area = chart()->plotArea();
    const double side = std::min(area.width(), area.height());
    const QList<QPieSlice*> slices = series_->slices();
    if (side <= 0 || slices.isEmpty())
        return;
    const QRectF room = area.translated(-area.center()).adjusted(kRoom, kRoom, -kRoom, -kRoom);
    for (double radius = kLargestPie * side / 2; radius > 4; radius -= 2) {
        QList<QRectF> boxes;
        for (QPieSlice* slice : slices) {
            const QFontMetricsF metrics(slice->labelFont());
            const QSizeF text(metrics.horizontalAdvance(slice->label()) + kTextMargin, metrics.height() + kTextMargin);
            const double angle = slice->startAngle() + slice->angleSpan() / 2;
            double arm = 0.15;
            while (arm < 1.5 && !clearOfPie(labelBox(radius, angle, arm, text), radius))
                arm += 0.05;
            slice->setLabelArmLengthFactor(arm);
            boxes.append(labelBox(radius, angle, arm, text));
        }
        bool fits = true;
        for (qsizetype i = 0; i < boxes.size() && fits; ++i) {
            fits = room.contains(boxes[i]);
            for (qsizetype j = 0; j < i && fits; ++j)
                fits = !boxes[i].intersects(boxes[j]);
        }
        series_->setPieSize(2 * radius / side);
        if (fits)
            return;
    }
}

void PieChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fit();
}
