// A line chart over categories, drawn by the program itself on a screen or a
// page: what to draw (LineChart), where each part goes for a rectangle and a
// font (layOut, placeTooltips), and the painting of both with QPainter.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

namespace chart {

enum class Marker {
    None,
    Dot,    // a filled circle
    Square, // a hollow square
};

struct Line {
    QString name;
    QColor color;
    double width = 2;
    // Dashes and gaps in line widths, as QPen takes them; empty for a solid line.
    QList<qreal> dashes;
    Marker marker = Marker::Dot;
    bool visible = true;
    // The trackball marks this line's point with a tooltip.
    bool tracked = true;
    // One per category; a category without a value leaves a gap in the line.
    QList<std::optional<double>> values;
};

struct Tooltip {
    QColor color;
    QString text;
    QString detail; // a second, lighter line under the text; empty for none
};

struct LineChart {
    QStringList categories;
    QList<Line> lines; // later lines are drawn over earlier ones
    // The first and last category in view, both included; -1 stands for the
    // first or the last category.
    int first = -1;
    int last = -1;
    QString bold; // the categories with this text have bold labels
    // A category whose figures are not complete yet: the marked lines' points
    // there are drawn open, whatever the pitch; -1 for none.
    int partial = -1;
    // A value label's text; the number itself when unset.
    std::function<QString(double value)> valueLabel;
    QString caption;    // a small line above the value labels; empty for none
    int trackball = -1; // the category the trackball stands on, or -1
    std::function<Tooltip(int line, int category)> tooltip;
};

// A drawn axis label: its text, the box a tap reaches it in and the value it
// stands for (a category's index, or a tick's number).
struct Label {
    QString text;
    QRectF box;
    double value = 0;
    bool bold = false;
};

// A trackball tooltip: the line's point and the box beside it.
struct Tip {
    int line = 0;
    QPointF point;
    QRectF box;
    Tooltip content;
};

// Where the parts of a chart go in a rectangle.
struct Layout {
    QRectF area;
    QRectF plot;
    int first = 0; // the categories in view; last < first when there are none
    int last = -1;
    double low = 0; // the value axis, in whole steps from zero
    double high = 1;
    QList<Label> valueLabels;    // one per tick, from the lowest
    QRectF captionBox;           // empty without a caption
    QList<Label> categoryLabels; // the week labels drawn, every n-th where they would overlap
    QFont labelFont;

    double pitch() const { return last >= first ? plot.width() / (last - first + 1) : 0; }
    double xOf(double category) const { return plot.left() + (category - first + 0.5) * pitch(); }
    double yOf(double value) const { return plot.bottom() - (value - low) / (high - low) * plot.height(); }
    // The category in view nearest to x, or -1.
    int categoryAt(double x) const;
    // The value of the axis label under a point, if one is.
    std::optional<double> labelAt(QPointF at) const;
};

// A "nice" step (1, 2 or 5 times a power of ten) for about five intervals.
double niceStep(double span);

// Halfway from a colour to white: the tone of a line's last-year companion.
QColor lighterTone(QColor color);

// The labels' font at the chart's sizes, from the surface's font.
QFont labelFont(const QFont& base, bool bold = false);

Layout layOut(const LineChart& chart, const QRectF& area, const QFont& font);

// A line's runs of values among the categories in view and one beyond each
// edge, as points of (category, value): each run is drawn as a line of its own.
QList<QPolygonF> runsInView(const Line& line, int first, int last);

// The trackball's tooltips: above their points (below when there is no room),
// inside the plot and never over each other.
QList<Tip> placeTooltips(const LineChart& chart, const Layout& layout);

// Colours of the parts that are not a line's own.
struct Inks {
    QColor text = Qt::black;
    QColor axis = QColor(0x44, 0x44, 0x44);
    QColor grid = QColor(0xD8, 0xD8, 0xD8);
};

// Everything but the trackball: grid, axes, labels, caption and lines.
void paint(QPainter& painter, const LineChart& chart, const Layout& layout, const Inks& inks);
// The same in two parts: all but the week labels, and the week labels, which
// alone change when another week is chosen.
void paintPlot(QPainter& painter, const LineChart& chart, const Layout& layout, const Inks& inks);
void paintWeekLabels(QPainter& painter, const Layout& layout, const Inks& inks);
// The trackball's vertical line and its tooltips.
void paintTrackball(QPainter& painter, const Layout& layout, const QList<Tip>& tips);

// A legend row of the visible lines, centred in band: each line's sample
// (its pen and marker) and its name.
void paintLegend(QPainter& painter, const QRectF& band, const QList<Line>& lines, const QFont& font, QColor text);

} // namespace chart
