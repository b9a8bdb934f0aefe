#include "clientes_list_model.h"

#include "base/isolated_text.h"

namespace {

QString nombre(const clientes& cliente)
{
    return cliente.nombre_cliente.value_or(QString()).trimmed();
}

} // namespace

ClientesListModel::ClientesListModel(SharedList<clientes>& lista, QObject* parent)
    : QAbstractListModel(parent), lista_(lista.items)
{
    // The reference already sees the new items; the empty reset only makes views drop their rows
    // and read them again.
    connect(&lista.changes, &ListChanges::replaced, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ClientesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lista_.size());
}

QVariant ClientesListModel::data(const QModelIndex& index, int role) const
{
    // An index from another model, or one with a parent, gives an empty value and never reaches
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const clientes& cliente = lista_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return nombre(cliente);
    case Qt::CheckStateRole:
        return cliente.seleccionado ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ClientesListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    lista_[index.row()].seleccionado = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ClientesListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void ClientesListModel::tocaFila(int row)
{
    // Out-of-range rows, and so every row of an empty list, are ignored, which means
    // lista_.first() below always has an entry.
    if (row < 0 || row >= lista_.size())
        return;
    if (esTodos(lista_.at(row))) {
        // "Todos" always ends ticked and alone.
        limpiaLista();
        lista_.first().seleccionado = true;
        emit dataChanged(index(0), index(0), {Qt::CheckStateRole});
        return;
    }
    if (lista_.first().seleccionado) {
        lista_.first().seleccionado = false;
        emit dataChanged(index(0), index(0), {Qt::CheckStateRole});
    }
    lista_[row].seleccionado = !lista_[row].seleccionado;
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
}

void ClientesListModel::limpiaLista()
{
    if (std::all_of(lista_.cbegin(), lista_.cend(), esTodos))
        return;
    beginResetModel();
    lista_.removeIf([](const clientes& cliente) { return !esTodos(cliente); });
    endResetModel();
}

void ClientesListModel::agrega(QList<clientes> registros)
{
    if (registros.isEmpty())
        return;
    const int first = int(lista_.size());
    beginInsertRows({}, first, first + int(registros.size()) - 1);
    if (lista_.size() == 1) {
        // Only "Todos" so far: it goes in front of the answer, which becomes the list, so a
        // long answer is not moved record by record on the user-interface thread.
        registros.prepend(std::move(lista_.first()));
        lista_.swap(registros);
    } else {
        lista_.append(std::move(registros));
    }
    endInsertRows();
}

bool ClientesListModel::algunoSeleccionado() const
{
    return std::any_of(lista_.cbegin(), lista_.cend(), [](const clientes& c) { return c.seleccionado; });
}

QStringList ClientesListModel::clientesString() const
{
    QStringList codigos;
    QStringList nombres;
    for (const clientes& cliente : lista_) {
        // A record without a code cannot be sent as a filter.
        if (!cliente.seleccionado || !cliente.cliente)
            continue;
        codigos << QString::number(*cliente.cliente);
        nombres << isolated(nombre(cliente));
    }
    // The result always holds two strings, and both are empty when no ticked entry has a code.
    return {codigos.join(u'|'), nombres.join(QStringLiteral(", "))};
}
