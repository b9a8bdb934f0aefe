#include "search_field.h"

#include <QPainter>

namespace {

constexpr int kTop = 8;     // room above the border for the floating label
constexpr int kHeight = 48; // the outlined box

} // namespace

SearchField::SearchField(const QString& label, QColor focusColor, QWidget* parent)
    : QLineEdit(parent), label_(label)
{
    setAccessibleName(label);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    QColor focus = focusColor;
    focus.setAlpha(255); // a translucent accent would vanish as a thin line
    setStyleSheet(QStringLiteral("SearchField { margin-top: %1px; border: 1px solid #8a8a8a; border-radius: 6px;"
                                 " padding: 0 12px; background: transparent; }"
                                 "SearchField:focus { border: 2px solid %2; padding: 0 11px; }")
                      .arg(kTop)
                      .arg(focus.name()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SearchField::setTrailingWidget(QWidget* widget)
{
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
    return trailing_->sizeHint().expandedTo(trailing_->minimumSize()).boundedTo(trailing_->maximumSize());
}

void SearchField::placeTrailing()
{
    if (!trailing_)
        return;
    const QSize size = trailingSize();
    trailing_->setGeometry(width() - size.width() - 7, kTop + (height() - kTop - size.height()) / 2, size.width(),
                           size.height());
}

void SearchField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor grey = palette().color(QPalette::PlaceholderText);
    if (!hasFocus() && text().isEmpty()) {
        painter.setPen(grey);
        painter.drawText(QRect(13, kTop, width() - 26, height() - kTop), Qt::AlignVCenter | Qt::AlignLeft, label_);
        return;
    }
    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    const QFontMetrics metrics(small);
    const QRect box(10, kTop - metrics.height() / 2, metrics.horizontalAdvance(label_) + 8, metrics.height());
    // The label interrupts the border.
    painter.fillRect(box, palette().color(QPalette::Base));
    painter.setPen(grey);
    painter.drawText(box, Qt::AlignCenter, label_);
}
