// Horizontal bars drawn by the program itself on a screen or a page: one row
// per bar, its name on the left, the bar split into coloured segments from
// a common zero, an earlier figure as a thin outline over it, and the value's
// text after the bar. Every bar reads against the same scale.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace chart {

struct BarSegment {
    double value = 0;
    QColor color;
};

struct Bar {
    QString name;
    QList<BarSegment> segments;    // left to right; their sum is the bar's length
    std::optional<double> outline; // an earlier figure, drawn as a thin outline bar
    QString valueText;             // after the bar
    QString description;           // what a reader hears: "Centro: 150 mil, 41 % del total"
};

struct BarChart {
    QList<Bar> bars;
    // The value a full-width bar stands for; nothing gives the largest of the bars and outlines.
    std::optional<double> scale;
    QColor outlineColor;
    QString hint; // in place of the bars while there is none
};

struct BarFonts {
    QFont name;
    QFont value;
};

struct BarLayout {
    QRectF area;
    double scale = 0; // the value a full-width bar stands for
    struct Placed {
        QRectF row;
        QRectF nameBox; // empty when the chart draws no names
        QList<QRectF> segments;
        QRectF outline; // empty without an earlier figure
        QRectF valueBox;
    };
    QList<Placed> bars;
};

// The largest value the chart must show: the bars' and the outlines' lengths.
double largest(const BarChart& chart);

// One row of rowHeight per bar from the area's top; names take up to a third
// of the width (none when showNames is false), the value texts as wide as the
// widest, the bars the rest. Negative segments count as zero.
BarLayout layOutBars(const BarChart& chart, const QRectF& area, const BarFonts& fonts, double rowHeight,
                     bool showNames = true);

// text: the names' and values' ink.
void paintBars(QPainter& painter, const BarChart& chart, const BarLayout& layout, const BarFonts& fonts, QColor text);

} // namespace chart
