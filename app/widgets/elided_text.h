#pragma once

#include "base/app_export.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Draws text wrapped to at most maxLines lines inside box, the last one cut
// with an ellipsis when the text does not fit; vertically centred.
TALVORO_APP_EXPORT void drawElidedText(QPainter& painter, const QRect& box, const QString& text, int maxLines,
                                       Qt::Alignment alignment);

// The height that drawElidedText needs for the text in that width.
int elidedTextHeight(const QFont& font, int width, const QString& text, int maxLines);
