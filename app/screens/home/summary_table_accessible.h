#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// The sales summary as screen readers see it: a table of the records' rows
// with column headers, each row headed by its concept (whose cell holds the
// row's chart button). An accessibility factory for QAccessible::installFactory.
QAccessibleInterface* summaryTableAccessible(const QString& className, QObject* object);
