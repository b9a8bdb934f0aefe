#include "summary_table_accessible.h"

#include "summary_table.h"

#include <QAccessibleWidget>

#include <array>

namespace {

// The headers readers hear: the visible header leaves the concept's column
// empty and names both shares "%". "Cambio" is there while comparing.
const std::array<QString, 7> kColumnHeaders = {
    QStringLiteral("Concepto"),    QStringLiteral("App"),           QStringLiteral("% App"),
    QStringLiteral("Tradicional"), QStringLiteral("% Tradicional"), QStringLiteral("Total"),
    QStringLiteral("Cambio"),
};

QAccessibleInterface* accessibleOf(QWidget* widget)
{
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(SummaryTable* table) : QAccessibleWidget(table, QAccessible::Table) {}

    SummaryTable* table() const { return static_cast<SummaryTable*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The children: the column headers, then the cells row by row.
    int childCount() const override
    {
        // None before an answer.
        return table()->celdaRegistro(-1, 0) ? table()->columnas() * (1 + table()->registros()) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const int columns = table()->columnas();
        return accessibleOf(table()->celdaRegistro(index / columns - 1, index % columns));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        int registro = 0, column = 0;
        if (!child || !table()->posicion(child->object(), &registro, &column))
            return -1;
        return (registro + 1) * table()->columnas() + column;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        return row >= 0 && column >= 0 ? accessibleOf(table()->celdaRegistro(row, column)) : nullptr;
    }
    int columnCount() const override { return table()->columnas(); }
    int rowCount() const override { return table()->registros(); }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < table()->columnas() ? kColumnHeaders[column] : QString();
    }
    QString rowDescription(int row) const override { return table()->textoRegistro(row, 0); }

    // Nothing in it can be selected.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {} // children are asked afresh
};

// A widget of the table: a column header, a record's concept (the row's
// header, holding the chart button) or one of its figures. Its place is
// looked up on every question: Qt asks for a label's interface while the
// label is being made, before the table has taken note of it.
class CellAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    CellAccessible(QWidget* cell, SummaryTable* table) : QAccessibleWidget(cell), table_(table) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface && place().registro >= 0) // a header is no cell of a row
            return static_cast<QAccessibleTableCellInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::Role role() const override
    {
        const Place at = place();
        if (at.column < 0)
            return QAccessible::Client; // the band between records
        return at.registro == -1 ? QAccessible::ColumnHeader
               : at.column == 0  ? QAccessible::RowHeader
                                 : QAccessible::Cell;
    }

    QString text(QAccessible::Text t) const override
    {
        const Place at = place();
        if (t != QAccessible::Name || at.column < 0)
            return QAccessibleWidget::text(t);
        if (at.registro == -1)
            return kColumnHeaders[at.column];
        QString shown = table_->textoRegistro(at.registro, at.column);
        if (at.column == 6) // the arrows in words
            shown.replace(QStringLiteral("▲"), QStringLiteral("sube")).replace(QStringLiteral("▼"), QStringLiteral("baja"));
        return shown;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        const Place at = place();
        if (at.registro < 0)
            return {};
        return {accessibleOf(table_->celdaRegistro(-1, at.column))};
    }
    // The concept heads its row, itself included: bridges ask the first
    // cell of a row for the row's header.
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        const Place at = place();
        if (at.registro < 0)
            return {};
        return {accessibleOf(table_->celdaRegistro(at.registro, 0))};
    }
    int columnIndex() const override { return place().column; }
    int rowIndex() const override { return place().registro; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(table_); }

private:
    struct Place {
        int registro = -1;
        int column = -1;
    };

    Place place() const
    {
        Place at;
        if (!table_->posicion(widget(), &at.registro, &at.column))
            return {};
        return at;
    }

    SummaryTable* table_;
};

} // namespace

QAccessibleInterface* summaryTableAccessible(const QString&, QObject* object)
{
    if (auto* table = qobject_cast<SummaryTable*>(object))
        return new TableAccessible(table);
    auto* cell = qobject_cast<QWidget*>(object);
    if (auto* table = cell ? qobject_cast<SummaryTable*>(cell->parentWidget()) : nullptr)
        return new CellAccessible(cell, table);
    return nullptr;
}
