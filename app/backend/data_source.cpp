#include "data_source.h"

#include <cstdio>

void writeFailure(const BackendFailure& failure)
{
    std::fprintf(stderr, "Error: %s\n", failure.text.toLocal8Bit().constData());
    for (const QString& frame : failure.trace)
        std::fprintf(stderr, "    at %s\n", frame.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool RequestSeries::accepts(quint64 number) const
{
    if (number == newest_)
        return true;
    std::fprintf(stderr, "Descartada: respuesta superada de %s (n.º %llu)\n", kind_.toLocal8Bit().constData(),
                 static_cast<unsigned long long>(number));
    std::fflush(stderr);
    return false;
}

bool RequestSeries::accepts(quint64 number, const BackendFailure& failure) const
{
    if (number == newest_)
        return true;
    std::fprintf(stderr, "Descartada: falla superada de %s (n.º %llu):\n", kind_.toLocal8Bit().constData(),
                 static_cast<unsigned long long>(number));
    writeFailure(failure);
    return false;
}
