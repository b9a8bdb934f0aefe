/*
 * Draws the app's icons with QPainter instead of loading images. Each public function hands a
 * lambda to drawn, which paints it on a 24-unit grid into a 24- and a 48-pixel pixmap, so the icon
 * stays sharp at double density.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace icons {
namespace {

template <class Draw>
QIcon drawn(QColor color, Draw draw)
{
    QIcon icon;
    for (const int side : {24, 48}) {
        QPixmap pixmap(side, side);
        // A transparent ground leaves only the strokes and fills visible.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the pixmap: at 48 pixels each unit is 2 pixels.
        painter.scale(side / 24.0, side / 24.0);
        draw(painter, color);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon search(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
        // The lens is an 11-unit circle; the handle starts near its lower right edge.
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
    });
}

QIcon areaChart(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        QPainterPath area;
        area.moveTo(3, 20);
        area.lineTo(3, 14);
        area.lineTo(8, 8);
        area.lineTo(13, 12);
        area.lineTo(21, 4);
        area.lineTo(21, 20);
        area.closeSubpath();
        p.fillPath(area, c);
    });
}

QIcon back(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        // The arrowhead's two arms meet at the shaft's left end.
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
    });
}

} // namespace icons
