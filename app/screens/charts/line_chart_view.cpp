#include "line_chart_view.h"

#include "print/report_drawings.h"

#include <QAccessible>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include <cmath>
#include <memory>

namespace {

constexpr int kCategoryFont = 12;
constexpr int kCaptionFont = 11;
constexpr int kBottomBand = 80; // room for the rotated week labels
constexpr double kLabelGap = 1;  // at least this much between neighbouring week labels

QFont labelFont(const QFont& base, bool bold)
{
    QFont f = base;
    f.setPixelSize(kCategoryFont);
    f.setBold(bold);
    return f;
}

QFont captionFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(kCaptionFont);
    return f;
}

constexpr double kTipGap = 4; // between a tooltip and its point, or another tooltip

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

} // namespace

LineChartView::LineChartView(QColor tradicional, QColor aplicacion, QWidget* parent)
    : QChartView(parent), colors_{tradicional, aplicacion}, axisX_(new QValueAxis), axisY_(new QValueAxis)
{
    setAccessibleName(QStringLiteral("Gráfica semanal"));
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);
    // The labels are drawn over the whole view: a partial repaint would leave
    // old ones behind wherever the scene itself did not change.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    auto* chart = new QChart;
    // QChartView made a chart of its own, which setChart below hands back to us.
    const std::unique_ptr<QChart> madeByView(QChartView::chart());
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    const char* names[2] = {"Tradicional", "Aplicación"};
    for (int i = 0; i < 2; ++i) {
        series_[i] = new QLineSeries(chart);
        series_[i]->setName(QString::fromUtf8(names[i]));
        series_[i]->setPen(QPen(colors_[i], 2));
        series_[i]->setColor(colors_[i]);
        series_[i]->setPointsVisible(true);
        series_[i]->setMarkerSize(5);
        chart->addSeries(series_[i]);
    }
    axisX_->setLabelsVisible(false);
    axisX_->setGridLineVisible(false);
    axisY_->setLabelsVisible(false);
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    for (QLineSeries* s : series_) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    setChart(chart);
    connect(chart, &QChart::plotAreaChanged, viewport(), qOverload<>(&QWidget::update));
}

void LineChartView::setCategories(const QStringList& categories)
{
    categories_ = categories;
    trackball_ = -1;
    setVisibleRange(0, categories.size() - 1);
}

void LineChartView::setValues(int series, const QList<double>& values)
{
    QList<QPointF> points;
    points.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append(QPointF(double(i), values[i]));
    series_[series]->replace(points);
    updateValueAxis();
}

void LineChartView::setSeriesVisible(int series, bool visible)
{
    series_[series]->setVisible(visible);
    updateValueAxis();
}

QColor LineChartView::lighterTone(QColor color)
{
    const auto toWhite = [](int channel) { return channel + (255 - channel) * 2 / 5; };
    return QColor(toWhite(color.red()), toWhite(color.green()), toWhite(color.blue()));
}

void LineChartView::setShadowValues(int series, const QList<std::optional<double>>& values)
{
    shadowValues_[series] = values;
    layOutShadow(series);
    updateValueAxis();
}

void LineChartView::layOutShadow(int series)
{
    // Only the weeks in view and one beyond each edge, so that the line runs off
    // the plot: a dashed pen is stroked dash by dash along the whole line, seen or not.
    const QList<std::optional<double>>& values = shadowValues_[series];
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor(axisX_->min())));
    const qsizetype last = std::min<qsizetype>(values.size() - 1, qsizetype(std::ceil(axisX_->max())));
    // Qt Charts skips a missing point and joins its neighbours: each run of
    // weeks with a value is a line of its own, so that a gap shows as one.
    QList<QList<QPointF>> runs;
    for (qsizetype i = first; i <= last; ++i) {
        if (!values[i])
            continue;
        if (i == first || !values[i - 1])
            runs.emplaceBack();
        runs.last().append(QPointF(double(i), *values[i]));
    }
    QList<QLineSeries*>& parts = shadows_[series];
    while (parts.size() > runs.size()) {
        QLineSeries* part = parts.takeLast();
        chart()->removeSeries(part);
        delete part;
    }
    const bool added = parts.size() < runs.size();
    while (parts.size() < runs.size()) {
        auto* part = new QLineSeries(chart());
        QPen pen(lighterTone(colors_[series]), 1, Qt::CustomDashLine, Qt::FlatCap);
        pen.setCosmetic(true);
        pen.setDashPattern({5, 3});
        part->setPen(pen);
        part->setMarkerSize(5);
        chart()->addSeries(part);
        part->attachAxis(axisX_);
        part->attachAxis(axisY_);
        parts.append(part);
    }
    for (qsizetype r = 0; r < runs.size(); ++r) {
        parts[r]->replace(runs[r]);
        parts[r]->setPointsVisible(runs[r].size() == 1); // a week alone makes no line
    }
    if (added) { // this year's lines over last year's: the series added last is drawn on top
        for (QLineSeries* line : series_) {
            chart()->removeSeries(line);
            chart()->addSeries(line);
            line->attachAxis(axisX_);
            line->attachAxis(axisY_);
        }
    }
}

void LineChartView::setVisibleRange(double minimum, double maximum)
{
    const double last = std::max(0.0, double(categories_.size() - 1));
    const double from = minimum < 0 ? 0 : std::min(minimum, last);
    const double to = maximum < 0 ? last : std::min(maximum, last);
    axisX_->setRange(std::min(from, to) - 0.5, std::max(from, to) + 0.5);
    for (int series = 0; series < 2; ++series)
        if (!shadowValues_[series].isEmpty() || !shadows_[series].isEmpty())
            layOutShadow(series);
    viewport()->update();
}

void LineChartView::setBoldCategory(const QString& text)
{
    bold_ = text;
    viewport()->update();
}

void LineChartView::setValueLabeler(ValueLabeler labeler)
{
    labeler_ = std::move(labeler);
    updateValueAxis();
}

void LineChartView::setTooltipBuilder(TooltipBuilder builder)
{
    tooltips_ = std::move(builder);
}

void LineChartView::setValueCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    updateMargins();
    viewport()->update();
}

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
    trackball_ = index >= 0 && index < categories_.size() ? index : -1;
    viewport()->update();
}

// The value axis spans every point of the lines shown and of last year's, from zero, in nice steps.
void LineChartView::updateValueAxis()
{
    double low = 0, high = 0;
    const auto span = [&](const QLineSeries* s) {
        for (const QPointF& p : s->points()) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    };
    for (int i = 0; i < 2; ++i) {
        if (series_[i]->isVisible())
            span(series_[i]);
        for (const std::optional<double>& value : shadowValues_[i]) // every week, not only those laid out
            if (value) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
    }
    if (high <= low)
        high = low + 1;
    const double step = report::niceStep(high - low); // the printed chart's steps too
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    // Fixed ticks fall on the nice values since the range is whole steps; Qt's
    // dynamic ticks would build one item per tick of a stale interval on the way.
    axisY_->setRange(low, high);
    axisY_->setTickCount(int(std::lround((high - low) / step)) + 1);

    ticks_.clear();
    tickTexts_.clear();
    for (double v = low; v <= high + step / 2; v += step) {
        const double tick = std::abs(v) < step / 1e6 ? 0 : v;
        ticks_.append(tick);
        tickTexts_.append(labeler_ ? labeler_(tick) : QString::number(tick));
    }
    updateMargins();
    viewport()->update();
}

void LineChartView::updateMargins()
{
    const QFontMetrics metrics(labelFont(font(), false));
    int widest = 0;
    for (const QString& text : tickTexts_)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The caption stands above the top value label, which is centred on the plot's top edge.
    const int caption = caption_.isEmpty() ? 0 : QFontMetrics(captionFont(font())).height() + 4;
    chart()->setMargins(QMargins(widest + 12, 8 + caption, 16, kBottomBand));
    applyLayout();
}

// The chart lays itself out on a later pass; the labels drawn here read the
// plot area when they are painted, so the layout is applied before any repaint.
void LineChartView::applyLayout()
{
    if (QGraphicsLayout* layout = chart()->layout())
        layout->activate();
}

void LineChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    applyLayout();
    viewport()->update();
}

void LineChartView::drawForeground(QPainter* painter, const QRectF&)
{
    const QRectF plot = chart()->plotArea();
    const QPointF chartOrigin = chart()->pos();
    painter->save();
    painter->translate(chartOrigin);
    painter->setRenderHint(QPainter::Antialiasing);

    // Value labels, right-aligned against the plot.
    valueLabels_.clear();
    painter->setFont(labelFont(font(), false));
    painter->setPen(palette().color(QPalette::WindowText));
    const int lineHeight = painter->fontMetrics().height();
    for (qsizetype i = 0; i < ticks_.size(); ++i) {
        const double y = chart()->mapToPosition(QPointF(axisX_->min(), ticks_[i]), series_[0]).y();
        const QRectF box(0, y - lineHeight / 2.0, plot.left() - 6, lineHeight);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, tickTexts_[i]);
        valueLabels_.append({tickTexts_[i], box.translated(chartOrigin), ticks_[i]});
    }
    if (!caption_.isEmpty()) {
        const double top = chart()->mapToPosition(QPointF(axisX_->min(), axisY_->max()), series_[0]).y();
        painter->setFont(captionFont(font()));
        const int height = painter->fontMetrics().height();
        const int width = painter->fontMetrics().horizontalAdvance(caption_);
        // Right-aligned over the labels, unless it is wider than their column.
        const double right = std::max(plot.left() - 6, double(width + 4));
        painter->drawText(QRectF(right - width, top - lineHeight / 2.0 - 2 - height, width, height),
                          Qt::AlignRight | Qt::AlignVCenter, caption_);
    }

    // Week labels, rotated to 315 degrees, ending under their category. Slanted
    // labels n weeks apart stand n * pitch / sqrt(2) apart: every n-th shows, n
    // the smallest that leaves a gap, counted from the chosen week so that its
    // label always shows.
    categoryLabels_.clear();
    const int first = int(std::ceil(axisX_->min()));
    const int last = int(std::floor(axisX_->max()));
    const double pitch = chart()->mapToPosition(QPointF(1, 0), series_[0]).x()
                         - chart()->mapToPosition(QPointF(0, 0), series_[0]).x();
    int every = 1;
    while (pitch > 0 && every * pitch * std::sqrt(0.5) < lineHeight + kLabelGap)
        ++every;
    const int anchor = bold_.isEmpty() ? 0 : std::max<int>(0, int(categories_.indexOf(bold_)));
    for (int i = std::max(0, first); i <= last && i < categories_.size(); ++i) {
        if ((i - anchor) % every != 0)
            continue;
        const double x = chart()->mapToPosition(QPointF(i, axisY_->min()), series_[0]).x();
        const bool bold = !bold_.isEmpty() && categories_[i] == bold_;
        painter->setFont(labelFont(font(), bold));
        const int width = painter->fontMetrics().horizontalAdvance(categories_[i]);
        painter->save();
        painter->translate(x, plot.bottom() + 6);
        painter->rotate(315);
        painter->drawText(QRectF(-width, -lineHeight / 2.0, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                          categories_[i]);
        painter->restore();
        const double reach = width * std::sqrt(0.5);
        categoryLabels_.append({categories_[i],
                                QRectF(x - reach - 4, plot.bottom(), reach + 8, reach + 12).translated(chartOrigin),
                                double(i)});
    }

    // The trackball: a vertical line and one tooltip per line shown.
    tooltipBoxes_.clear();
    if (trackball_ >= 0 && trackball_ < categories_.size() && tooltips_) {
        const double x = chart()->mapToPosition(QPointF(trackball_, 0), series_[0]).x();
        if (x >= plot.left() && x <= plot.right()) {
            painter->setPen(QPen(QColor(60, 60, 60), 1));
            painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            QFont tipFont = font();
            tipFont.setPixelSize(13);
            tipFont.setWeight(QFont::Medium);
            painter->setFont(tipFont);
            QFont detailFont = tipFont;
            detailFont.setWeight(QFont::Normal);
            struct Tip {
                Tooltip content;
                QPointF at;
                QRectF box;
            };
            QList<Tip> tips;
            for (int s = 0; s < 2; ++s) {
                if (!series_[s]->isVisible() || trackball_ >= series_[s]->count())
                    continue;
                const QPointF at = chart()->mapToPosition(series_[s]->at(trackball_), series_[s]);
                const Tooltip tip = tooltips_(s, trackball_);
                const QFontMetrics metrics = painter->fontMetrics(), detail(detailFont);
                const int w = std::max(metrics.horizontalAdvance(tip.text), detail.horizontalAdvance(tip.detail)) + 26;
                const int h = metrics.height() + (tip.detail.isEmpty() ? 0 : detail.height()) + 8;
                QRectF box(at.x() + 8, at.y() - h - kTipGap, w, h);
                if (box.right() > plot.right())
                    box.moveRight(at.x() - 8);
                tips.append({tip, at, box});
            }
            for (Tip& tip : tips)
                if (tip.box.top() < plot.top())
                    tip.box.moveTop(tip.at.y() + kTipGap); // no room above: below the point
            if (tips.size() == 2 && tips[0].box.intersects(tips[1].box)) {
                const bool firstAbove = tips[0].at.y() <= tips[1].at.y();
                Tip& upper = firstAbove ? tips[0] : tips[1];
                Tip& lower = firstAbove ? tips[1] : tips[0];
                placeApart(upper.box, upper.at.y(), lower.box, lower.at.y(), plot);
            }
            for (Tip& tip : tips) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor(0x42, 0x42, 0x42));
                painter->drawRoundedRect(tip.box, 4, 4);
                // The value's line, its colour's square beside it, then the detail under it.
                const QRectF inside = tip.box.adjusted(20, 4, -4, -4);
                const QRectF first(inside.left(), inside.top(), inside.width(), painter->fontMetrics().height());
                painter->setBrush(tip.content.color);
                painter->drawRect(QRectF(tip.box.left() + 6, first.center().y() - 4, 8, 8));
                painter->setPen(Qt::white);
                painter->setFont(tipFont);
                painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter, tip.content.text);
                if (!tip.content.detail.isEmpty()) {
                    painter->setFont(detailFont);
                    const QRectF second(inside.left(), first.bottom(), inside.width(), inside.bottom() - first.bottom());
                    painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter, tip.content.detail);
                }
                tooltipBoxes_.append(tip.box.translated(chartOrigin));
            }
        }
    }
    painter->restore();

    if (hasFocus() && !focusFrameHidden_) {
        painter->save();
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(mapToScene(viewport()->rect()).boundingRect().adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

void LineChartView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        emit weekStepRequested(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    QChartView::keyPressEvent(event);
}

void LineChartView::focusInEvent(QFocusEvent* event)
{
    QChartView::focusInEvent(event);
    viewport()->update();
}

void LineChartView::focusOutEvent(QFocusEvent* event)
{
    QChartView::focusOutEvent(event);
    viewport()->update();
}

void LineChartView::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const QRectF plot = chart()->plotArea().translated(chart()->pos());
    if (plot.contains(at)) {
        const double index = std::round(chart()->mapToValue(at - chart()->pos(), series_[0]).x());
        trackball_ = index >= 0 && index < categories_.size() ? int(index) : -1;
        viewport()->update();
        return;
    }
    // Below the plot: the week whose slanted label passes through the tap. A
    // label rises at 45 degrees to its category, so it meets the axis at
    // x + (y - top of the labels).
    if (at.y() > plot.bottom() && at.x() >= plot.left() - kBottomBand) {
        const double axisX = at.x() + (at.y() - (plot.bottom() + 6));
        const double index = std::round(
            chart()->mapToValue(QPointF(axisX, plot.bottom()) - chart()->pos(), series_[0]).x());
        for (const Label& label : categoryLabels_) {
            if (label.value == index && label.box.contains(at)) {
                emit axisLabelTapped(label.value);
                return;
            }
        }
    } else if (at.x() < plot.left()) {
        for (const Label& label : valueLabels_) {
            if (label.box.contains(at)) {
                emit axisLabelTapped(label.value);
                return;
            }
        }
    }
    QChartView::mousePressEvent(event);
}
