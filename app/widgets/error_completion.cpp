/*
 * Logs the failure with writeFailure first, then returns the "Error" message shown over the
 * context.
 */
#include "error_completion.h"

#include "backend/database_connect.h"
#include "herramientas.h"

AlertOverlay* errorCompletion(const BackendFailure& failure, QWidget* context)
{
    writeFailure(failure);
    return Herramientas::mensaje(failure.text, QStringLiteral("Error"), true, context);
}
