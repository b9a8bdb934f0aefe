// Where a top-level window goes in a monitor's work area: plain arithmetic
// in physical pixels, apart from any window system.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace engine {

// The outer rectangle of a window whose client area is `client` logical
// pixels (96 dpi), centred in `workArea` at `dpi`; `frame` is the frame
// around the client area at that DPI. The window is no larger than the work
// area, but never smaller than `minimumClient` with its frame; a window that
// even so is taller than the work area hangs from the work area's top, so
// that its title bar stays in reach.
QRect placeInWorkArea(const QRect& workArea, int dpi, const QMargins& frame, QSize client, QSize minimumClient);

} // namespace engine
