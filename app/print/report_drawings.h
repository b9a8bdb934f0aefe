// The charts of a printed report, drawn as vector shapes and text: a line
// chart over categories with its legend and axis labels, and a pie. Lines and
// slices differ in more than colour (solid and dashed lines, round and square
// markers, a hatched slice), so that they read apart on a black-and-white page.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

namespace report {

struct Series {
    QString name;
    QColor color;
    bool dashed = false; // dashed, with square markers; otherwise solid with round ones
    QList<double> values; // one per category
};

struct LineChart {
    QStringList categories;
    QList<Series> series; // the lines shown, in the legend's order
    int first = 0;        // the categories in view, both included
    int last = -1;
    QString bold;         // the category whose label is bold
    // A value-axis label's text; the number itself when unset.
    std::function<QString(double)> valueLabel;
};

// A "nice" axis step (1, 2 or 5 times a power of ten) for about five intervals.
double niceStep(double span);

// The categories whose labels are drawn, every n-th one so that the rotated
// labels of neighbours do not overlap, always with the bold one.
QList<int> labelledCategories(int first, int last, double spacing, double lineHeight, int bold);

void paintLineChart(QPainter& painter, const QRectF& area, const LineChart& chart);

struct PieSlice {
    QString name;
    QString valueText;
    double value = 0;
    QColor color;
    bool hatched = false;
};

// The pie under its title, each slice named with its value outside it.
void paintPie(QPainter& painter, const QRectF& area, const QString& title, const QList<PieSlice>& slices);

} // namespace report
