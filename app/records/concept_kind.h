#pragma once

#include <QString>
#include <QStringView>

#include <array>

// Whether a concept's figures add up: the channels' values to the total, the
// weeks or branches to their sum. Averages, shares and counts of distinct
// clients do not, and neither does a concept this table does not know, so that
// nothing is ever shown as the sum of two averages.
enum class ConceptKind {
    Sum,
    NotAdditive,
};

// The kind of a concept as the backend names it (blanks around it ignored).
// Inline, so that the charts module reads the same table without an export.
inline ConceptKind conceptKind(const QString& concepto)
{
    static constexpr std::array<QStringView, 3> sums = {u"Pedidos", u"Piezas", u"Venta"};
    const QStringView name = QStringView(concepto).trimmed();
    for (QStringView sum : sums) {
        if (name == sum)
            return ConceptKind::Sum;
    }
    return ConceptKind::NotAdditive;
}

inline bool isSum(const QString& concepto)
{
    return conceptKind(concepto) == ConceptKind::Sum;
}
