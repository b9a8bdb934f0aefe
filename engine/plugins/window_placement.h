// Where a top-level window goes in a monitor's work area: plain arithmetic
// in physical pixels, apart from any window system.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace engine {

// The outer rectangle of a window whose client area is `client` logical
// pixels (96 dpi), centred in `workArea` at `dpi`; `frame` is the frame
// around the client area at that DPI. The window is at least
// `minimumClient` with its frame, but never larger than the work area, not
// even for the minimum: a window taller than it would keep its bottom under
// the taskbar for good.
QRect placeInWorkArea(const QRect& workArea, int dpi, const QMargins& frame, QSize client, QSize minimumClient);

} // namespace engine
