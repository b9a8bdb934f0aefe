/*
 * Paints a weekly line chart on a white card and turns presses and arrow keys into trackball moves
 * or signals. The chart's layout, a pixmap of the plot and a transparent pixmap of the week labels
 * are cached and rebuilt lazily. The trackball and its tooltips are painted fresh over them on
 * every paint. Anything that changes the chart's data, size, font or palette goes through
 * chartChanged, which drops all three caches; only setBoldCategory keeps the drawing when the plot
 * rectangle is unchanged.
 */
#include "line_chart_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kCardMargin = 9; // the window's colour around the chart's white card

} // namespace

LineChartView::LineChartView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Gráfica semanal"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The new chart keeps the current trackball only if it still names a category: a trackball at 40
// becomes -1 for a chart of 30 categories. The old tooltip builder survives when the new chart
// brings none.
void LineChartView::setChart(chart::LineChart chart)
{
    const int trackball = chart_.trackball;
    auto tooltip = std::move(chart_.tooltip);
    chart_ = std::move(chart);
    chart_.trackball = trackball < chart_.categories.size() ? trackball : -1;
    if (!chart_.tooltip)
        chart_.tooltip = std::move(tooltip);
    chartChanged();
}

void LineChartView::setVisibleRange(int first, int last)
{
    // Skipping equal ranges avoids discarding all three caches for nothing.
    if (first == chart_.first && last == chart_.last)
        return;
    chart_.first = first;
    chart_.last = last;
    chartChanged();
}

void LineChartView::setBoldCategory(const QString& text)
{
    if (text == chart_.bold)
        return;
    chart_.bold = text;
    // Only the week labels change; the drawing under them stays while the plot does.
    const QRectF plot = chartLayout().plot;
    layout_.reset();
    if (chartLayout().plot != plot)
        drawing_ = QPixmap();
    weekLabels_ = QPixmap();
    update();
}

void LineChartView::setTooltipBuilder(std::function<chart::Tooltip(int line, int category)> builder)
{
    chart_.tooltip = std::move(builder);
    update();
}

// Assistive tools are told of both the new value and the new description, and only when the text
// actually differs.
void LineChartView::setChosenWeekText(const QString& text)
{
    if (text == chosenWeek_)
        return;
    chosenWeek_ = text;
    QAccessibleValueChangeEvent event(this, text);
    QAccessible::updateAccessibility(&event);
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void LineChartView::setTrackball(int index)
{
    // Any index outside the categories, including a negative one from categoryAt, clears the
    // trackball as -1.
    const int trackball = index >= 0 && index < chart_.categories.size() ? index : -1;
    if (trackball == chart_.trackball)
        return;
    chart_.trackball = trackball;
    update(); // the drawing underneath stays
}

void LineChartView::setOverlayHidden(bool hidden)
{
    overlayHidden_ = hidden;
    update();
}

const chart::Layout& LineChartView::chartLayout() const
{
    // The layout is built on first use and kept in layout_. Every change that moves the plot must
    // reset it, or painting and hit tests use stale geometry. The card loses 4 pixels on its left
    // edge first.
    if (!layout_)
        layout_ = chart::layOut(chart_, card().adjusted(4, 0, 0, 0), font());
    return *layout_;
}

QList<QRectF> LineChartView::tooltipBoxes() const
{
    QList<QRectF> boxes;
    for (const chart::Tip& tip : chart::placeTooltips(chart_, chartLayout()))
        boxes << tip.box;
    return boxes;
}

QList<QPolygonF> LineChartView::runsInView(int line) const
{
    const chart::Line& shown = chart_.lines.value(line);
    // A line that is not visible has no runs.
    if (!shown.visible)
        return {};
    return chart::runsInView(shown, chartLayout().first, chartLayout().last);
}

void LineChartView::chartChanged()
{
    layout_.reset();
    drawing_ = QPixmap();
    weekLabels_ = QPixmap();
    update();
}

QRectF LineChartView::card() const
{
    return QRectF(rect()).adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
}

void LineChartView::paintDrawing(QPainter& painter) const
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(card(), palette().color(QPalette::Base));
    chart::paintPlot(painter, chart_, chartLayout(), inks());
}

chart::Inks LineChartView::inks() const
{
    chart::Inks inks;
    inks.text = palette().color(QPalette::WindowText);
    inks.axis = QColor(0xD6, 0xD6, 0xD6); // light on the screen, where colour tells the lines apart
    inks.grid = QColor(0xE2, 0xE2, 0xE2);
    return inks;
}

void LineChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (overlayHidden_) {
        // A saved picture: drawn at the picture's own density rather than copied from the screen's.
        paintDrawing(painter);
        chart::paintWeekLabels(painter, chartLayout(), inks());
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // A layer is rebuilt when it is missing or no longer matches the widget's size or the screen's
    // pixel ratio. For example, moving the window to a screen of ratio 2 redraws both layers at
    // twice the pixels.
    const auto stale = [&](const QPixmap& layer) {
        return layer.isNull() || layer.devicePixelRatio() != ratio || layer.deviceIndependentSize() != QSizeF(size());
    };
    if (stale(drawing_)) {
        drawing_ = QPixmap(size() * ratio);
        drawing_.setDevicePixelRatio(ratio);
        QPainter onDrawing(&drawing_);
        paintDrawing(onDrawing);
    }
    if (stale(weekLabels_)) {
        weekLabels_ = QPixmap(size() * ratio);
        weekLabels_.setDevicePixelRatio(ratio);
        // The labels' layer must start transparent, or it would hide the drawing it is laid over.
        weekLabels_.fill(Qt::transparent);
        QPainter onLabels(&weekLabels_);
        chart::paintWeekLabels(onLabels, chartLayout(), inks());
    }
    painter.drawPixmap(0, 0, drawing_);
    painter.drawPixmap(0, 0, weekLabels_);
    // Drawn on every paint rather than cached, so setTrackball needs only update().
    chart::paintTrackball(painter, chartLayout(), chart::placeTooltips(chart_, chartLayout()));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void LineChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chartChanged();
}

void LineChartView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The font changes label sizes and so the layout; the palette changes the inks, so every cache
    // is stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        chartChanged();
}

void LineChartView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The view does not move the trackball itself; the receiver decides what a step of -1 or
        // +1 means.
        emit weekStepRequested(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void LineChartView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void LineChartView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void LineChartView::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const chart::Layout& layout = chartLayout();
    // Presses inside the plot are checked first, so an axis label overlapping the plot is never
    // reported.
    if (layout.plot.contains(at)) {
        setTrackball(layout.categoryAt(at.x()));
        return;
    }
    if (const std::optional<double> label = layout.labelAt(at)) {
        emit axisLabelTapped(*label);
        return;
    }
    QWidget::mousePressEvent(event);
}
