#include "error_completion.h"

#include "backend/database_connect.h"
#include "herramientas.h"

#include <cstdio>

AlertOverlay* errorCompletion(const BackendFailure& failure, QWidget* context)
{
    std::fprintf(stderr, "Error: %s\n", failure.text.toLocal8Bit().constData());
    for (const QString& frame : failure.trace)
        std::fprintf(stderr, "    at %s\n", frame.toLocal8Bit().constData());
    std::fflush(stderr);
    return Herramientas::mensaje(failure.text, QStringLiteral("Error"), true, context);
}
