/*
 * Mirrors the HomeState's branch list without holding rows of its own: a replaced list resets the
 * whole model, and a single branch's tick refreshes only that row's check state. Every read goes
 * back to the state, so the state must outlive the model.
 */
#include "branch_list_model.h"

#include "home_state.h"

BranchListModel::BranchListModel(HomeState& state, QObject* parent) : QAbstractListModel(parent), state_(state)
{
    // The state has already replaced its list: the rows are read afresh after the reset.
    connect(&state_, &HomeState::listaSucursalesCambio, this, [this] {
        // Nothing happens between begin and end because the state has already swapped its list, so
        // views only need to drop what they cached and ask for rowCount and data again.
        beginResetModel();
        endResetModel();
    });
    // Only the check role of the one row changes, so views repaint that row alone.
    connect(&state_, &HomeState::sucursalCambio, this,
            [this](int row) { emit dataChanged(index(row), index(row), {Qt::CheckStateRole}); });
}

int BranchListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has rows only under the invisible root; any valid parent has none.
    return parent.isValid() ? 0 : int(state_.listaSucursales().size());
}

QVariant BranchListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const sucursales& sucursal = state_.listaSucursales().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return sucursal.nombre_sucursal.value_or(QString()).trimmed();
    case Qt::CheckStateRole:
        return sucursal.seleccionada ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Doble clic o Ctrl+Intro: solo esta");
    default:
        return {};
    }
}

Qt::ItemFlags BranchListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}
