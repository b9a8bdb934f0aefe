/*
 * Draws an outlined line edit whose label rests inside the box while the field is empty and
 * unfocused, and moves onto the top border otherwise. The style sheet pushes the edit's text below
 * a kTop strip and removes Qt's border. paintEvent then draws the outline and the label over the
 * edit's own painting. An optional trailing widget is reparented into the field, given a right
 * text margin, and placed again on every resize.
 */
#include "search_field.h"

#include <QPainter>

namespace {

constexpr int kTop = 8;     // room above the border for the floating label
constexpr int kHeight = 48; // the outlined box

} // namespace

SearchField::SearchField(const QString& label, QColor focusColor, QWidget* parent)
    : QLineEdit(parent), label_(label), focusColor_(focusColor)
{
    setAccessibleName(label);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    focusColor_.setAlpha(255); // a translucent accent would vanish as a thin line
    // The outline is painted here, with a gap for the floating label.
    setStyleSheet(QStringLiteral("SearchField { margin-top: %1px; border: none; padding: 0 13px;"
                                 " background: transparent; }")
                      .arg(kTop));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SearchField::setTrailingWidget(QWidget* widget)
{
    // The widget must not be null. It becomes a child of the field, and the text margin keeps
    // typed text 6 px clear of it.
    trailing_ = widget;
    widget->setParent(this);
    setTextMargins(0, 0, trailingSize().width() + 6, 0);
    placeTrailing();
    widget->show();
}

QSize SearchField::sizeHint() const
{
    return {240, kTop + kHeight};
}

QSize SearchField::minimumSizeHint() const
{
    return {120, kTop + kHeight};
}

void SearchField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeTrailing();
}

QSize SearchField::trailingSize() const
{
    // The widget's size hint, clamped to its minimum and maximum sizes. This is only valid once a
    // trailing widget has been set.
    return trailing_->sizeHint().expandedTo(trailing_->minimumSize()).boundedTo(trailing_->maximumSize());
}

void SearchField::placeTrailing()
{
    if (!trailing_)
        return;
    const QSize size = trailingSize();
    // The widget sits 7 px from the right edge, centred in the box below kTop: at a height of 56
    // with a 34 px widget, y is 8 + (56 - 8 - 34) / 2 = 15.
    trailing_->setGeometry(width() - size.width() - 7, kTop + (height() - kTop - size.height()) / 2, size.width(),
                           size.height());
}

void SearchField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor grey = palette().color(QPalette::PlaceholderText);
    const bool focused = hasFocus();
    const qreal line = focused ? 2 : 1;
    // Inset by half the pen width, so the whole stroke (1 px, or 2 px when focused) stays inside
    // the widget.
    const QRectF outline = QRectF(rect().adjusted(0, kTop, 0, 0)).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const QPen pen(focused ? focusColor_ : QColor(0x8a, 0x8a, 0x8a), line);

    if (!focused && text().isEmpty()) {
        painter.setPen(pen);
        painter.drawRoundedRect(outline, 6, 6);
        painter.setPen(grey);
        // The label sits where the text would, 13 px in to match the style sheet's padding.
        painter.drawText(QRect(13, kTop, width() - 26, height() - kTop), Qt::AlignVCenter | Qt::AlignLeft, label_);
        return;
    }
    QFont small = font();
    small.setPixelSize(12);
    const QFontMetrics metrics(small);
    // The 12 px label is centred vertically on the top border at y = kTop, with 4 px of padding on
    // each side. The clip below cuts this rectangle out of the outline.
    const QRect box(10, kTop - metrics.height() / 2, metrics.horizontalAdvance(label_) + 8, metrics.height());
    // The outline stops on either side of the label instead of running through it.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(box)));
    painter.setPen(pen);
    painter.drawRoundedRect(outline, 6, 6);
    painter.restore();
    painter.setFont(small);
    painter.setPen(grey);
    painter.drawText(box, Qt::AlignCenter, label_);
}
