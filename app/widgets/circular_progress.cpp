#include "circular_progress.h"

#include <QPainter>

CircularProgress::CircularProgress(QColor color, QWidget* parent) : QWidget(parent), color_(color)
{
    setAccessibleName(QStringLiteral("Cargando"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = 36;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(color_, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void CircularProgress::timerEvent(QTimerEvent*)
{
    angle_ = (angle_ + 10) % 360;
    update();
}

// The animation runs only while the indicator is on screen.
void CircularProgress::showEvent(QShowEvent*)
{
    if (!timer_)
        timer_ = startTimer(16);
}

void CircularProgress::hideEvent(QHideEvent*)
{
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}
