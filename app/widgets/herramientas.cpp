/*
 * Parents each message to the context widget's top-level window, not to the widget itself.
 */
#include "herramientas.h"

#include "alert_overlay.h"

#include <QWidget>

AlertOverlay* Herramientas::mensaje(const QString& mensaje, const QString& titulo, bool destructivo, QWidget* context)
{
    return new AlertOverlay(mensaje, titulo, destructivo, context->window());
}
