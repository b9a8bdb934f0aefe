/*
 * Paints a 270-degree arc that turns while a timer runs. updateAnimation starts the timer only
 * while isSeen holds: the widget is visible, its window is not minimized and no AlertOverlay
 * directly on that window is visible; it stops it otherwise. Show and hide, and an event filter on
 * the window for state, visibility and child changes, all lead back to updateAnimation.
 */
#include "circular_progress.h"

#include "alert_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

CircularProgress::CircularProgress(QColor color, QWidget* parent) : QWidget(parent), color_(color)
{
    setAccessibleName(QStringLiteral("Cargando"));
    // Expanding, so it fills the area it stands in and stays centred there.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = 36;
    // For a 200x100 widget the 36-pixel box starts at (82, 32).
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(color_, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise; starting at -angle_ makes
    // the arc turn clockwise.
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void CircularProgress::timerEvent(QTimerEvent*)
{
    // 10 degrees per 16 ms tick is a turn every 36 ticks, about 0.58 s.
    angle_ = (angle_ + 10) % 360;
    update();
}

void CircularProgress::showEvent(QShowEvent*)
{
    // The window tells when it is minimized and when an alert comes or goes.
    if (watchedWindow_ != window()) {
        // The widget can be reparented into another window; the old one stops being watched.
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    updateAnimation();
}

void CircularProgress::hideEvent(QHideEvent*)
{
    updateAnimation();
}

bool CircularProgress::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // A new alert is shown only once it is built, so look after this turn of the loop.
        QTimer::singleShot(0, this, &CircularProgress::updateAnimation);
        break;
    default:
        break;
    }
    // The filter only observes; every event goes on to the window.
    return QWidget::eventFilter(watched, event);
}

bool CircularProgress::isSeen() const
{
    const QWidget* top = window();
    if (!isVisible() || top->isMinimized())
        return false;
    // Alerts are made as direct children of the window, so only those are checked.
    const auto alerts = top->findChildren<AlertOverlay*>(Qt::FindDirectChildrenOnly);
    return std::none_of(alerts.cbegin(), alerts.cend(), [](const AlertOverlay* alert) { return alert->isVisible(); });
}

void CircularProgress::updateAnimation()
{
    const bool seen = isSeen();
    // timer_ 0 means no timer; startTimer returns a nonzero id on success.
    if (seen && !timer_) {
        timer_ = startTimer(16);
    } else if (!seen && timer_) {
        killTimer(timer_);
        timer_ = 0;
    }
}
