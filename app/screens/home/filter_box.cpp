/*
 * A hand-painted button for one filter value: elided text of up to two lines on the left and, in
 * the Filter style, an underline and a round badge with a search icon on the right. Its height
 * follows the wrapped text at textWidth(), so each change of text calls updateGeometry.
 */
#include "filter_box.h"

#include "widgets/elided_text.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
// The badge's diameter in pixels; it also sets the Filter style's lowest height, 36 + 12.
constexpr int kBadge = 36;
}

FilterBox::FilterBox(Style style, const QString& name, QColor badgeColor, QWidget* parent)
    : QAbstractButton(parent), style_(style), badgeColor_(badgeColor)
{
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    activateOnReturn(this);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(style == Style::Filter ? 15 : 16);
    setFont(f);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void FilterBox::setShownText(const QString& text)
{
    setText(text);
    setAccessibleDescription(text);
    updateGeometry();
    update();
}

int FilterBox::textWidth() const
{
    // Without a share, the text gets the whole width, less the badge and its gap in the Filter
    // style, and never less than 40 pixels.
    if (style_ == Style::Date || textWidthShare_ <= 0)
        return std::max(40, width() - (style_ == Style::Filter ? kBadge + 8 : 0));
    // For example, with an 800-pixel window, a share of 0.32 and a 300-pixel box, the text gets
    // min(256, 256) = 256.
    return std::max(40, std::min(int(window()->width() * textWidthShare_), width() - kBadge - 8));
}

QSize FilterBox::sizeHint() const
{
    // The height comes from the text wrapped at textWidth(), which depends on the current width;
    // 200 is only a nominal width.
    const int textHeight = elidedTextHeight(font(), textWidth(), text(), 2);
    return {200, std::max(style_ == Style::Filter ? kBadge + 12 : 0, textHeight + 12)};
}

QSize FilterBox::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

void FilterBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect textBox(4, 0, textWidth(), height() - 2);
    drawElidedText(painter, textBox, text(), 2, Qt::AlignLeft);

    if (style_ == Style::Filter) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        const QRect badge(width() - kBadge - 4, (height() - kBadge) / 2, kBadge, kBadge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badgeColor_);
        painter.drawEllipse(badge);
        icons::search(Qt::black).paint(&painter, badge.adjusted(8, 8, -8, -8));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
