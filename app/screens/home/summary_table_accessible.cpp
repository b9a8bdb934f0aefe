#include "summary_table_accessible.h"

#include "screens/home/logic/summary_model.h"
#include "summary_table.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <QToolButton>

namespace {

class TableAccessible;

// A row's chart or breakdown button out of sight, which has no widget: named
// and pressed as the real one is.
class ChartButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChartButtonAccessible(SummaryTable* table, int row, bool desglose, QAccessibleInterface* cell)
        : table_(table), row_(row), desglose_(desglose), cell_(cell)
    {
    }

    bool isValid() const override { return table_ && row_ < table_->modelo()->registros(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return cell_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    // Focusable but invisible with an empty rect, since no widget stands behind it.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true; // scrolled out of sight
        state.focusable = true;
        return state;
    }
    QRect rect() const override { return {}; }
    void setText(QAccessible::Text, const QString&) override { }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        return (desglose_ ? QStringLiteral("Desglose de ") : QStringLiteral("Gráficas de "))
            + table_->modelo()->texto(row_, SummaryModel::concepto);
    }

    // Only the action interface is offered, so readers see a single press action.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // A press emits the table's own desglosePulsado or graficasPulsadas with this record, the same
    // signals listeners get from the real buttons.
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isValid())
            return;
        if (desglose_)
            emit table_->desglosePulsado(row_);
        else
            emit table_->graficasPulsadas(row_);
    }

private:
    QPointer<SummaryTable> table_;
    int row_;
    bool desglose_;
    QAccessibleInterface* cell_;
};

// A column header (row -1) or a record's cell; the concept heads its row and
// holds the row's chart and breakdown buttons.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // row is -1 for a column header, otherwise a record index.
    CellAccessible(SummaryTable* table, int row, int column) : table_(table), row_(row), column_(column) { }
    ~CellAccessible() override
    {
        for (QAccessibleInterface* button : buttons_)
            if (button)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(button));
    }

    // The column is checked as well, because cached cells can outlive a model that shrinks.
    bool isValid() const override
    {
        return table_ && row_ < table_->modelo()->registros() && column_ < table_->modelo()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(table_.data()); }

    // Only a record's concept cell has children: exactly two buttons.
    int childCount() const override { return row_ >= 0 && column_ == SummaryModel::concepto ? 2 : 0; }
    // 0 the chart button, 1 the breakdown button.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount() || !table_)
            return nullptr;
        // The real button while the row is near sight, else its stand-in.
        if (QToolButton* real = index == 0 ? table_->botonGraficas(row_) : table_->botonDesglose(row_))
            return QAccessible::queryAccessibleInterface(real);
        // Made once and cached in the mutable buttons_, so repeated queries return the same
        // registered interface and its id stays stable for readers.
        if (!buttons_[index]) {
            buttons_[index] = new ChartButtonAccessible(table_, row_, index == 1, const_cast<CellAccessible*>(this));
            QAccessible::registerAccessibleInterface(buttons_[index]);
        }
        return buttons_[index];
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; child && i < childCount(); ++i)
            if (child == this->child(i))
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* button = child(i); button && button->rect().contains(x, y))
                return button;
        return nullptr;
    }

    // A column header for row -1, a row header for the concept column, and a plain cell otherwise.
    QAccessible::Role role() const override
    {
        return row_ < 0                         ? QAccessible::ColumnHeader
            : column_ == SummaryModel::concepto ? QAccessible::RowHeader
                                                : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Invisible exactly when rect() is clipped away entirely.
        state.invisible = rect().isEmpty();
        return state;
    }
    QRect rect() const override
    {
        if (!table_)
            return {};
        // Header cells take their section's position within the header; record cells use celda(),
        // which includes the band before the sixth record.
        QRect area = row_ < 0 ? QRect(table_->horizontalHeader()->sectionViewportPosition(column_), 0,
                                      table_->columnWidth(column_), table_->horizontalHeader()->height())
                              : table_->celda(row_, column_);
        QWidget* on = row_ < 0 ? static_cast<QWidget*>(table_->horizontalHeader()) : table_->viewport();
        // Clipped to the header or viewport the cell sits on, then mapped to screen coordinates; a
        // fully clipped cell gives an empty rect.
        area = area.intersected(on->rect());
        return area.isEmpty() ? QRect() : QRect(on->mapToGlobal(area.topLeft()), area.size());
    }
    void setText(QAccessible::Text, const QString&) override { }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const SummaryModel* model = table_->modelo();
        // Name reads AccessibleTextRole and Description reads AccessibleDescriptionRole, from
        // header data when row is -1; any other text kind is empty.
        const int role = t == QAccessible::Name ? Qt::AccessibleTextRole
            : t == QAccessible::Description     ? Qt::AccessibleDescriptionRole
                                                : -1;
        if (role < 0)
            return {};
        if (row_ < 0)
            return model->headerData(column_, Qt::Horizontal, role).toString();
        return model->index(row_, column_).data(role).toString();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface && row_ >= 0 // a header is no cell of a row
            ? static_cast<QAccessibleTableCellInterface*>(this)
            : nullptr;
    }
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    // The concept heads its row, itself included: bridges ask the first
    // cell of a row for the row's header.
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    SummaryTable* vista() const { return table_; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // A cell's table is its parent, the view's TableAccessible.
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<SummaryTable> table_;
    int row_;
    int column_;
    mutable QAccessibleInterface* buttons_[2] = {nullptr, nullptr};
};

// The records' rows under their column headers, each row headed by its concept:
// the column headers first, then the cells row by row. Cells are made as
// readers ask for them and kept until the rows change.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(SummaryTable* table) : QAccessibleWidget(table, QAccessible::Table) { }
    ~TableAccessible() override { olvidaCeldas(); }

    SummaryTable* view() const { return static_cast<SummaryTable*>(widget()); }
    const SummaryModel* model() const { return view()->modelo(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // One header row plus one row per record: 4 columns and 3 records give 16 children. There are
    // none while sinRespuesta() holds.
    int childCount() const override
    {
        return model()->sinRespuesta() ? 0 : model()->columnCount() * (1 + model()->registros());
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const int columns = model()->columnCount();
        // Indices 0 to columns-1 are headers (row -1); with 4 columns, index 9 is record 1, column
        // 1.
        return celda(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        if (!cell || cell->vista() != view())
            return -1;
        // The inverse of child(): record 1, column 1 with 4 columns gives (1+1)*4+1 = 9. Cells of
        // another view give -1.
        return (cell->rowIndex() + 1) * model()->columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are global. The header is tried before the viewport, and a point on neither
        // yields nullptr.
        for (QWidget* on : {static_cast<QWidget*>(view()->horizontalHeader()), view()->viewport()}) {
            const QPoint at = on->mapFromGlobal(QPoint(x, y));
            if (!on->rect().contains(at))
                continue;
            if (on == view()->viewport()) {
                const QModelIndex index = view()->indexAt(at);
                return index.isValid() ? celda(index.row(), index.column()) : nullptr;
            }
            const int column = view()->horizontalHeader()->logicalIndexAt(at);
            return column >= 0 ? celda(-1, column) : nullptr;
        }
        return nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Only records are reached here; headers come only through celda(-1, column).
        return row >= 0 && row < rowCount() && column >= 0 && column < columnCount() ? celda(row, column) : nullptr;
    }
    int columnCount() const override { return model()->columnCount(); }
    int rowCount() const override { return model()->registros(); }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < columnCount() ? SummaryModel::encabezadoLeido(column) : QString();
    }
    QString rowDescription(int row) const override { return model()->texto(row, SummaryModel::concepto); }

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
    // Data changes keep the cached cells because their text is read live; any other change deletes
    // them all.
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            olvidaCeldas(); // new rows: every cell is asked for afresh
    }

    // The interface of a header (row -1) or a cell, the same one each time it is asked for.
    QAccessibleInterface* celda(int row, int column) const
    {
        // The row is shifted by one so headers key from 0, and the column takes the low 8 bits:
        // header column 2 keys as 2, and record 0 column 2 as 258. Keys stay distinct while
        // columns stay below 256.
        const qint64 key = (qint64(row + 1) << 8) | column;
        // An id whose interface has been deleted resolves to null, and a fresh cell takes its
        // place under the same key.
        if (const QAccessible::Id id = celdas_.value(key))
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
                return known;
        auto* cell = new CellAccessible(view(), row, column);
        // Registered, so QAccessible holds the cell by id and olvidaCeldas can delete it.
        celdas_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

private:
    void olvidaCeldas()
    {
        for (const QAccessible::Id id : std::as_const(celdas_))
            QAccessible::deleteAccessibleInterface(id);
        celdas_.clear();
    }

    mutable QHash<qint64, QAccessible::Id> celdas_;
};

// Relies on the factory below having answered for this view, so that its interface is a
// TableAccessible.
TableAccessible* tableOf(SummaryTable* view)
{
    return static_cast<TableAccessible*>(QAccessible::queryAccessibleInterface(view));
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    // Headers have no header of their own.
    if (!table_ || row_ < 0)
        return {};
    // Goes through the table's cache, so the same header interface comes back each time.
    return {tableOf(table_)->celda(-1, column_)};
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    if (!table_ || row_ < 0)
        return {};
    return {tableOf(table_)->celda(row_, SummaryModel::concepto)};
}

} // namespace

// Returns nullptr for any other object, which leaves that object to other factories and Qt's
// defaults.
QAccessibleInterface* summaryTableAccessible(const QString&, QObject* object)
{
    if (auto* table = qobject_cast<SummaryTable*>(object))
        return new TableAccessible(table);
    return nullptr;
}
