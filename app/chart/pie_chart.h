// A pie drawn by the program itself on a screen or a page: its slices
// clockwise from twelve o'clock under a title, each slice's label outside it
// on a connector, the pie as large as the labels leave room for.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace chart {

struct Slice {
    QString name;
    double value = 0;
    QColor color;
    QStringList label;    // the lines beside the slice
    bool hatched = false; // diagonal lines across it, to tell it apart without colour
};

struct Pie {
    QList<Slice> slices;
    QString title; // above the pie; empty for none
    QString hint;  // in place of the pie while it has no slice
};

struct PieFonts {
    QFont title;
    QFont label;
};

struct PieLayout {
    QRectF area;
    QRectF titleBox; // empty without a title
    QRectF circle;   // empty when no pie fits
    struct Placed {
        double start = 0; // degrees, counter-clockwise from three o'clock, as QPainterPath::arcTo takes them
        double span = 0;
        QPolygonF connector; // from the rim out to the label
        QRectF labelBox;
    };
    QList<Placed> slices;
};

// The largest pie, up to 0.7 of the room, whose labels all read in full
// inside the area, outside the pie and apart; each connector as short as that allows.
PieLayout layOutPie(const Pie& pie, const QRectF& area, const PieFonts& fonts);

// text: the title's and labels' ink; hint: the hint's.
void paintPie(QPainter& painter, const Pie& pie, const PieLayout& layout, const PieFonts& fonts, QColor text,
              QColor hint);

} // namespace chart
