#pragma once

#include <QColor>
#include <QIcon>

// The screens' icons, drawn so that nothing but the program itself is needed.
namespace icons {
QIcon search(QColor color);
QIcon areaChart(QColor color);
QIcon desglose(QColor color); // bars of different lengths, one under the other
QIcon back(QColor color);
QIcon exportar(QColor color);
QIcon imagen(QColor color);
QIcon imprimir(QColor color);
QIcon calendario(QColor color);
} // namespace icons
