#include "vendedores_list_model.h"

#include "base/isolated_text.h"
#include "row_roles.h"

namespace {

QString trimmed(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

// Upper case with the accents dropped, so that "perez" finds "PÉREZ" and "raul" "Raúl".
// Upper-casing first: the full mapping can itself add a mark ("ǰ" becomes "J̌").
QString sinAcentos(const QString& text)
{
    QString plain = text.toUpper().normalized(QString::NormalizationForm_D);
    plain.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return plain;
}

} // namespace

VendedoresListModel::VendedoresListModel(SharedList<vendedores>& lista, QObject* parent)
    : QAbstractListModel(parent), lista_(lista.items)
{
    // Rows start from the visible flags as the list holds them, with no search applied yet.
    recarga();
    connect(&lista.changes, &ListChanges::replaced, this, [this] {
        // Clearing the keys makes busca fold them again from the new names, even when the new list
        // has the same size as the old one.
        claves_.clear();
        busca(busqueda_);
    });
}

int VendedoresListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(filas_.size());
}

QVariant VendedoresListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const vendedores* vendedor = registro(index.row());
    if (!vendedor)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return trimmed(vendedor->nombre_vendedor);
    case Qt::CheckStateRole:
        return vendedor->seleccionado ? Qt::Checked : Qt::Unchecked;
    case row_roles::todos:
        // True only for the row that shows list position 0.
        return filas_[index.row()] == 0;
    default:
        return {};
    }
}

bool VendedoresListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || !registro(index.row()))
        return false;
    lista_[filas_[index.row()]].seleccionado = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags VendedoresListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void VendedoresListModel::busca(const QString& texto)
{
    busqueda_ = texto;
    const QString aguja = sinAcentos(texto.trimmed());
    // A size mismatch is the only test here, so a replaced list of the same size depends on the
    // constructor's handler having cleared claves_.
    if (claves_.size() != lista_.size()) {
        // Folded once per list, not once per keystroke.
        claves_.clear();
        claves_.reserve(lista_.size());
        for (const vendedores& vendedor : lista_)
            claves_.append(sinAcentos(trimmed(vendedor.nombre_vendedor)));
    }
    for (qsizetype i = 0; i < lista_.size(); ++i)
        lista_[i].visible = aguja.isEmpty() || claves_.at(i).contains(aguja);
    recarga();
}

void VendedoresListModel::tocaFila(int row)
{
    if (!registro(row))
        return;
    const qsizetype tocada = filas_[row];
    lista_[tocada].seleccionado = !lista_[tocada].seleccionado;
    if (tocada == 0) {
        const bool todos = lista_.first().seleccionado;
        for (vendedores& vendedor : lista_)
            vendedor.seleccionado = todos;
    } else {
        lista_.first().seleccionado = false;
    }
    // Every salesperson ticked, one by one: "Todos" too.
    const auto marcados
        = std::count_if(lista_.cbegin(), lista_.cend(), [](const vendedores& v) { return v.seleccionado; });
    if (marcados == lista_.size() - 1)
        lista_.first().seleccionado = true;
    todasCambiaron();
}

void VendedoresListModel::soloEste(int row)
{
    if (!registro(row))
        return;
    const qsizetype elegido = filas_[row];
    // With elegido 0, every entry is ticked, hidden ones too; otherwise exactly one entry is.
    for (qsizetype i = 0; i < lista_.size(); ++i)
        lista_[i].seleccionado = elegido == 0 || i == elegido;
    todasCambiaron();
}

void VendedoresListModel::ninguno()
{
    for (vendedores& vendedor : lista_)
        vendedor.seleccionado = false;
    todasCambiaron();
}

bool VendedoresListModel::algunoSeleccionado() const
{
    return std::any_of(lista_.cbegin(), lista_.cend(), [](const vendedores& v) { return v.seleccionado; });
}

QStringList VendedoresListModel::vendedoresString() const
{
    if (!lista_.isEmpty() && lista_.first().seleccionado)
        return {QStringLiteral("%"), QStringLiteral("Todos")};
    QStringList codigos;
    QStringList nombres;
    for (const vendedores& vendedor : lista_) {
        if (!vendedor.seleccionado)
            continue;
        // The code comes from the persona field, trimmed.
        codigos << trimmed(vendedor.persona);
        nombres << isolated(trimmed(vendedor.nombre_vendedor));
    }
    return {codigos.join(u'|'), nombres.join(QStringLiteral("; "))};
}

void VendedoresListModel::recarga()
{
    beginResetModel();
    filas_.clear();
    for (qsizetype i = 0; i < lista_.size(); ++i)
        if (lista_.at(i).visible)
            filas_.append(i);
    endResetModel();
}

const vendedores* VendedoresListModel::registro(int row) const
{
    // Also returns null when filas_ records a position the list no longer has.
    if (row < 0 || row >= filas_.size() || filas_[row] >= lista_.size())
        return nullptr;
    return &lista_.at(filas_[row]);
}

void VendedoresListModel::todasCambiaron()
{
    // Views only know the visible rows, so hidden entries changed by the same call need no signal.
    if (!filas_.isEmpty())
        emit dataChanged(index(0), index(int(filas_.size()) - 1), {Qt::CheckStateRole});
}
