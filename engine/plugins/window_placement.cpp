/*
 * Works out where a window goes in a work area, in physical pixels: the client is raised to the
 * minimum, scaled to the DPI, wrapped in the frame, clamped to the area and centred.
 */
#include "window_placement.h"

namespace engine {

namespace {

constexpr int kBaseDpi = 96;

// Rounded to the nearest pixel, as MulDiv rounds.
QSize toPhysical(QSize logical, int dpi)
{
    // Adds half of 96 before dividing: at 144 dpi, 3 gives (432 + 48) / 96 = 5.
    const auto scaled = [dpi](int value) { return int((qint64(value) * dpi + kBaseDpi / 2) / kBaseDpi); };
    return {scaled(logical.width()), scaled(logical.height())};
}

} // namespace

QRect placeInWorkArea(const QRect& workArea, int dpi, const QMargins& frame, QSize client, QSize minimumClient)
{
    // Clamping comes last, so even the minimum cannot exceed the work area.
    const QSize outer = toPhysical(client.expandedTo(minimumClient), dpi).grownBy(frame).boundedTo(workArea.size());
    const int left = workArea.left() + (workArea.width() - outer.width()) / 2;
    const int top = workArea.top() + (workArea.height() - outer.height()) / 2;
    return {QPoint(left, top), outer};
}

} // namespace engine
