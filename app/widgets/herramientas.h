#pragma once

#include <QString>

class AlertOverlay;
class QWidget;

// Shared tools of the screens.
class Herramientas {
public:
    // Shows a modal message with one "Aceptar" button over the context's
    // window and returns at once; the overlay's closed() signal is the pending
    // result, which carries no value.
    static AlertOverlay* mensaje(const QString& mensaje, const QString& titulo, bool destructivo, QWidget* context);
};
