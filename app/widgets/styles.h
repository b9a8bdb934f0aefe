// The style sheets that several widgets share: every focusable button shows
// its focus as a black ring.
#pragma once

#include "base/app_export.h"

#include <QColor>
#include <QString>

namespace styles {

// Text that warns: a figure gone stale, a name the save dialog refuses.
inline const QColor kWarningText{0xb3, 0x26, 0x1e};

// A QToolButton drawn as a disc (or a pill) filled with `fill`.
TALVORO_APP_EXPORT QString roundButton(const QColor& fill, int radius);

// A QPushButton filled with `fill`, white text, 8 px corners; `padding` as CSS, or none.
QString filledButton(const QColor& fill, const QString& padding = QString());

// A dialog's QPushButton: text in `color` on no background, tinted under the pointer.
QString dialogButton(const QColor& color);

} // namespace styles
