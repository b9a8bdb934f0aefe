/*
 * Builds Qt style sheet text for three kinds of button. Each function fills one rule with
 * QString::arg and then appends kFocusRing for the same selector, so its result holds two rules:
 * the button's look and its focus border.
 */
#include "styles.h"

#include <QColor>

namespace styles {

namespace {
// %1 takes the selector, for example "QPushButton", giving "QPushButton:focus { ... }".
const QString kFocusRing = QStringLiteral("%1:focus { border: 2px solid black; }");
}

QString roundButton(const QColor& fill, int radius)
{
    // HexArgb keeps the alpha as "#AARRGGBB", so a translucent fill stays translucent.
    return QStringLiteral("QToolButton { background: %1; border-radius: %2px; border: none; }")
               .arg(fill.name(QColor::HexArgb))
               .arg(radius)
        + kFocusRing.arg(QStringLiteral("QToolButton"));
}

QString filledButton(const QColor& fill, const QString& padding)
{
    // An empty padding adds no declaration; "6px 12px" adds " padding: 6px 12px;".
    const QString spacing = padding.isEmpty() ? QString() : QStringLiteral(" padding: %1;").arg(padding);
    // name() with no format gives "#RRGGBB", dropping any alpha.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;%2 }")
               .arg(fill.name(), spacing)
        + kFocusRing.arg(QStringLiteral("QPushButton"));
}

QString dialogButton(const QColor& color)
{
    return QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                          " border-radius: 8px; padding: 8px 24px; }"
                          "QPushButton:hover { background: rgba(0, 0, 0, 12); }")
               .arg(color.name())
        + kFocusRing.arg(QStringLiteral("QPushButton"));
}

} // namespace styles
