#pragma once

#include "base/app_export.h"

#include <QString>

// Whether a concept's figures add up: the channels' values to the total, the
// weeks or branches to their sum. Averages, shares and counts of distinct
// clients do not, and neither does a concept this table does not know, so that
// nothing is ever shown as the sum of two averages.
enum class ConceptKind {
    Sum,
    NotAdditive,
};

// The kind of a concept as the backend names it (blanks around it ignored).
TALVORO_APP_EXPORT ConceptKind conceptKind(const QString& concepto);

inline bool isSum(const QString& concepto)
{
    return conceptKind(concepto) == ConceptKind::Sum;
}
