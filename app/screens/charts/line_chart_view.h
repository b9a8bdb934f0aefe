#pragma once

#include "chart/line_chart.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

// The weekly line chart on the screen: it draws a description of the chart,
// puts the trackball on the week a tap or a key reaches, and reports taps on
// the axis labels. The plot is kept drawn between paints, so that moving the
// trackball or choosing another week draws only those and the week labels.
class LineChartView : public QWidget {
    Q_OBJECT
    // A small line above the value labels that names their scales; empty for none.
    Q_PROPERTY(QString valueCaption READ valueCaption)
public:
    explicit LineChartView(QWidget* parent = nullptr);

    // What to draw. The trackball stays on its week while the chart has one there.
    void setChart(chart::LineChart chart);
    const chart::LineChart& chart() const { return chart_; }
    // The first and last category in view; -1 stands for the first or the last.
    void setVisibleRange(int first, int last);
    void setBoldCategory(const QString& text);
    QString valueCaption() const { return chart_.caption; }
    // The tooltips' content, line by line; none leaves the trackball without tooltips.
    void setTooltipBuilder(std::function<chart::Tooltip(int line, int category)> builder);

    // The chosen week in words, for a screen reader; a change is announced.
    QString chosenWeekText() const { return chosenWeek_; }
    void setChosenWeekText(const QString& text);
    // The trackball on a category, as a tap there puts it; -1 removes it.
    void setTrackball(int index);
    int trackballIndex() const { return chart_.trackball; }
    // Leaves the trackball, its tooltips and the focus frame out, for a saved picture.
    void setOverlayHidden(bool hidden);

    // Where everything goes at the chart's present size.
    const chart::Layout& chartLayout() const;
    QRectF plotArea() const { return chartLayout().plot; }
    const QList<chart::Label>& categoryLabels() const { return chartLayout().categoryLabels; }
    const QList<chart::Label>& valueLabels() const { return chartLayout().valueLabels; }
    QList<QRectF> tooltipBoxes() const;
    // A line's runs of values as drawn: the weeks in view and one beyond each edge.
    QList<QPolygonF> runsInView(int line) const;

signals:
    // A tap on an axis label: a category's index, or a value label's number.
    void axisLabelTapped(double value);
    // Left (-1) or Right (+1) while the chart has the focus.
    void weekStepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void chartChanged();
    // The white card the chart stands on, inside the window's colour.
    QRectF card() const;
    // The card and the plot: everything but the week labels, the trackball and the focus frame.
    void paintDrawing(QPainter& painter) const;
    chart::Inks inks() const;

    chart::LineChart chart_;
    QString chosenWeek_;
    bool overlayHidden_ = false;
    mutable std::optional<chart::Layout> layout_;
    // The plot, and over it the week labels, which alone change when another
    // week is chosen; each null when stale.
    QPixmap drawing_;
    QPixmap weekLabels_;
};
