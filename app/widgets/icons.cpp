/*
 * Builds each icon from painter strokes on a 24-unit grid through drawn, which paints the same
 * shape at 24 and 48 pixels. That gives the icon a sharp version for dense screens. Each public
 * function supplies only the drawing; the colour is passed through. Outlines use a rounded pen,
 * and solid shapes are filled.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace icons {
namespace {

template <class Draw> QIcon drawn(QColor color, Draw draw)
{
    QIcon icon;
    for (const int side : {24, 48}) {
        QPixmap pixmap(side, side);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling by side/24 lets every shape use 24-unit coordinates; at 48 pixels the factor is
        // 2.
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
        // The ring is centred at (9.5, 9.5) with radius 5.5, so the handle starting at (13.5,
        // 13.5) meets the ring's edge on the diagonal.
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
    });
}

QIcon areaChart(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        QPainterPath area;
        // The path starts and ends on the baseline y = 20, so closing it fills everything under
        // the jagged line.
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

QIcon desglose(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        // Three bars 4 units high with 2-unit gaps, widths 18, 12 and 7, all starting at x = 3.
        p.fillRect(QRectF(3, 4, 18, 4), c);
        p.fillRect(QRectF(3, 10, 12, 4), c);
        p.fillRect(QRectF(3, 16, 7, 4), c);
    });
}

QIcon back(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        // The arrowhead's tip at x = 4 lies one unit left of the shaft's start, and the round caps
        // and joins close the gap.
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
    });
}

QIcon exportar(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A tray with an arrow leaving it upwards.
        p.drawPolyline(QPolygonF({QPointF(4, 14), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14)}));
        p.drawLine(QPointF(12, 16), QPointF(12, 4));
        p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(12, 4), QPointF(17, 9)}));
    });
}

QIcon imagen(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        // A mountain and a sun inside the frame.
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13), QPointF(19, 17)}));
        p.setBrush(c);
        p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
    });
}

QIcon imprimir(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A printer: the paper going in at the top, the body, the printed sheet below.
        p.drawPolyline(QPolygonF({QPointF(7, 8), QPointF(7, 3), QPointF(17, 3), QPointF(17, 8)}));
        p.drawPolyline(QPolygonF(
            {QPointF(7, 17), QPointF(4, 17), QPointF(4, 8), QPointF(20, 8), QPointF(20, 17), QPointF(17, 17)}));
        // Drawn last, and with no brush, the sheet's outline overlaps the lower edge of the body.
        p.drawRect(QRectF(7, 13, 10, 8));
    });
}

QIcon calendario(QColor color)
{
    return drawn(color, [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A page of a calendar: its rings, the band at the top, two rows of days.
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Two rows of three small squares under the band at y = 10. They are filled with no
        // outline, since the pen was removed.
        for (const double y : {13.0, 17.0})
            for (const double x : {6.0, 10.5, 15.0})
                p.drawRect(QRectF(x, y, 2.5, 2));
    });
}

} // namespace icons
