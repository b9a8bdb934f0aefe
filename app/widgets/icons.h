#pragma once

#include "base/app_export.h"

#include <QColor>
#include <QIcon>

// The screens' icons, drawn so that nothing but the program itself is needed.
namespace icons {
QIcon search(QColor color);
QIcon areaChart(QColor color);
TALVORO_APP_EXPORT QIcon back(QColor color);
TALVORO_APP_EXPORT QIcon exportar(QColor color);
TALVORO_APP_EXPORT QIcon imagen(QColor color);
TALVORO_APP_EXPORT QIcon imprimir(QColor color);
TALVORO_APP_EXPORT QIcon desglose(QColor color); // bars of different lengths, one under the other
QIcon calendario(QColor color);
} // namespace icons
