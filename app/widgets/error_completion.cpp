#include "error_completion.h"

#include "backend/database_connect.h"
#include "herramientas.h"

#include <cstdio>

void writeFailure(const BackendFailure& failure)
{
    std::fprintf(stderr, "Error: %s\n", failure.text.toLocal8Bit().constData());
    for (const QString& frame : failure.trace)
        std::fprintf(stderr, "    at %s\n", frame.toLocal8Bit().constData());
    std::fflush(stderr);
}

AlertOverlay* errorCompletion(const BackendFailure& failure, QWidget* context)
{
    writeFailure(failure);
    return Herramientas::mensaje(failure.text, QStringLiteral("Error"), true, context);
}
