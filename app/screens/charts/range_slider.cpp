/*
 * Maps a span of instants onto a horizontal track and back: positionOf and valueAt convert
 * linearly between time and x, inside a margin of one thumb radius at each end. Mouse drags and
 * keys never change the shown values themselves; they only emit rangoCambiado with the proposed
 * pair. The slider shows that pair once the owner passes it back through setValues, which also
 * announces a real change to screen readers.
 */
#include "range_slider.h"

#include "screens/charts/logic/chart_weeks.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int kThumb = 10; // radius

// The same local time of day, weeks later or earlier on the calendar: stepping
// a UTC instant and reading it back in local time lands on the day before west
// of UTC.
QDateTime semanas(const QDateTime& value, int weeks)
{
    // Adding days to the date, rather than 7 × 24 h to the instant, keeps the clock time across a
    // daylight-saving change.
    return QDateTime(value.date().addDays(7 * weeks), value.time(), Qt::LocalTime);
}
} // namespace

RangeSlider::RangeSlider(QColor color, QWidget* parent) : QWidget(parent), color_(color)
{
    setAccessibleName(QStringLiteral("Intervalo de semanas"));
    const QString keys = QStringLiteral("Flechas izquierda y derecha: el inicio una semana antes o después. "
                                        "Flechas arriba y abajo: el fin una semana después o antes.");
    setAccessibleDescription(keys);
    setToolTip(keys);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RangeSlider::setBounds(const QDateTime& minimum, const QDateTime& maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    update();
}

void RangeSlider::setValues(const QDateTime& start, const QDateTime& end)
{
    // Only an actual change is announced, so an owner echoing the same pair back raises no reader
    // events.
    const bool changed = start != start_ || end != end_;
    start_ = start;
    end_ = end;
    update();
    if (changed) {
        QAccessibleValueChangeEvent event(this, rangeText());
        QAccessible::updateAccessibility(&event);
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

QString RangeSlider::rangeText() const
{
    return chart_weeks::fechaFormat(start_) + QStringLiteral(" a ") + chart_weeks::fechaFormat(end_);
}

QRect RangeSlider::thumbRect(Thumb thumb) const
{
    const QPoint centre(positionOf(thumb == Thumb::Start ? start_ : end_), height() / 2);
    return QRect(centre - QPoint(kThumb, kThumb), QSize(2 * kThumb, 2 * kThumb));
}

int RangeSlider::positionOf(const QDateTime& value) const
{
    // The span is at least 1 ms, so equal bounds do not divide by zero; every instant then sits at
    // the left end.
    const qint64 span = std::max<qint64>(1, minimum_.msecsTo(maximum_));
    const double share = std::clamp(double(minimum_.msecsTo(value)) / double(span), 0.0, 1.0);
    // Example: a width of 320 leaves a 300 px track starting at x=10; an instant halfway between
    // the bounds lands at 10 + 150 = 160, and instants outside the bounds stick to the ends.
    return kThumb + int(share * (width() - 2 * kThumb));
}

QDateTime RangeSlider::valueAt(int x) const
{
    const double share = std::clamp(double(x - kThumb) / std::max(1, width() - 2 * kThumb), 0.0, 1.0);
    // The inverse of positionOf: at width 320, x=10 gives the minimum and x=310 the maximum;
    // presses beyond either end clamp to it.
    const qint64 ms = minimum_.toMSecsSinceEpoch() + qint64(share * double(minimum_.msecsTo(maximum_)));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

void RangeSlider::move(Thumb thumb, const QDateTime& value)
{
    // The thumbs never cross, and stay within the bounds.
    const qint64 lowest = thumb == Thumb::Start ? minimum_.toMSecsSinceEpoch() : start_.toMSecsSinceEpoch();
    const qint64 highest = thumb == Thumb::Start ? end_.toMSecsSinceEpoch() : maximum_.toMSecsSinceEpoch();
    // Ordering lowest and highest keeps std::clamp's bounds valid even if the thumbs or bounds
    // arrive crossed.
    const QDateTime moved = QDateTime::fromMSecsSinceEpoch(
        std::clamp(value.toMSecsSinceEpoch(), std::min(lowest, highest), std::max(lowest, highest)), Qt::LocalTime);
    // The slider's own start_ and end_ stay as they are until setValues brings the pair back.
    if (thumb == Thumb::Start)
        emit rangoCambiado(moved, end_);
    else
        emit rangoCambiado(start_, moved);
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int y = height() / 2;
    // The whole track is drawn in the colour at low alpha, then the chosen span over it at full
    // strength.
    painter.setPen(QPen(QColor(color_.red(), color_.green(), color_.blue(), 70), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(kThumb, y, width() - kThumb, y);
    const int a = positionOf(start_), b = positionOf(end_);
    painter.setPen(QPen(color_, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(a, y, b, y);
    painter.setPen(hasFocus() ? QPen(Qt::black, 2) : Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QPoint(a, y), kThumb, kThumb);
    painter.drawEllipse(QPoint(b, y), kThumb, kThumb);
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    const int a = positionOf(start_), b = positionOf(end_);
    // The nearer thumb; on a tie, the one on the side of the press.
    dragging_ = std::abs(x - a) < std::abs(x - b) || (std::abs(x - a) == std::abs(x - b) && x < a) ? Thumb::Start
                                                                                                   : Thumb::End;
    // A press away from a thumb jumps the nearer one there at once and starts a drag.
    move(dragging_, valueAt(x));
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ != Thumb::None)
        move(dragging_, valueAt(event->position().toPoint().x()));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = Thumb::None;
}

void RangeSlider::step(Thumb thumb, int weeks)
{
    const QDateTime value = semanas(thumb == Thumb::Start ? start_ : end_, weeks);
    // A step never crosses the other thumb. The start stops at the lower bound
    // (the first week begins just before it); the end never passes the upper
    // bound, which lies in the week after the last one east of UTC.
    if (thumb == Thumb::Start) {
        // The comparison is by date, so the start can reach the end's day but not pass it.
        if (value.date() > end_.date())
            return;
        // A step below the minimum stops exactly at the minimum, read in local time like the other
        // values.
        emit rangoCambiado(value < minimum_ ? minimum_.toLocalTime() : value, end_);
    } else {
        // The end is compared with the bound as an instant, so a step that would pass it is
        // dropped whole rather than clamped.
        if (value.date() < start_.date() || value > maximum_)
            return;
        emit rangoCambiado(start_, value);
    }
}

void RangeSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        step(Thumb::Start, -1);
        break;
    case Qt::Key_Right:
        step(Thumb::Start, 1);
        break;
    case Qt::Key_Down:
        step(Thumb::End, -1);
        break;
    case Qt::Key_Up:
        step(Thumb::End, 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
