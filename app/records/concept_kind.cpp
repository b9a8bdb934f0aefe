/*
 * Classifies a concept by its name with surrounding blanks ignored: only Pedidos, Piezas and Venta
 * are sums, and any other name, empty included, is not additive.
 */
#include "concept_kind.h"

#include <QStringView>

#include <array>

ConceptKind conceptKind(const QString& concepto)
{
    static constexpr std::array<QStringView, 3> sums = {u"Pedidos", u"Piezas", u"Venta"};
    const QStringView name = QStringView(concepto).trimmed();
    for (QStringView sum : sums) {
        if (name == sum)
            return ConceptKind::Sum;
    }
    return ConceptKind::NotAdditive;
}
