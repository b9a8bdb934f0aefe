/*
 * Filters the caller's salesperson list locally on every keystroke and turns row taps and the
 * row-action buttons into the model's tick rules. The result is read only after every entry has
 * been made visible again.
 */
#include "selecciona_vendedor.h"

#include "check_list_view.h"
#include "screens/selection/logic/vendedores_list_model.h"
#include "search_field.h"

SeleccionaVendedor::SeleccionaVendedor(SharedList<vendedores>& listaVendedores, QWidget* parent)
    : SelectionDialog(QStringLiteral("Busca el nombre del vendedor"), new VendedoresListModel(listaVendedores), parent),
      modelo_(static_cast<VendedoresListModel*>(vista()->model()))
{
    setAccessibleName(QStringLiteral("Vendedores"));
    vista()->setAccessibleName(QStringLiteral("Lista de vendedores"));
    // The fresh, empty search shows everybody, whatever an earlier dismissed opening left hidden.
    _busqueda();
    // Each text change filters the list again at once, with no backend involved.
    connect(campoBusqueda(), &QLineEdit::textChanged, this, &SeleccionaVendedor::_busqueda);
    connect(vista(), &CheckListView::filaTocada, modelo_, &VendedoresListModel::tocaFila);
    vista()->muestraAccionesDeFila();
    connect(vista(), &CheckListView::soloEste, modelo_, &VendedoresListModel::soloEste);
    connect(vista(), &CheckListView::ninguno, modelo_, &VendedoresListModel::ninguno);
}

void SeleccionaVendedor::_busqueda()
{
    modelo_->busca(campoBusqueda()->text());
    vista()->setAviso(modelo_->hayVendedoresVisibles() ? QString() : QStringLiteral("Sin resultados"));
}

QStringList SeleccionaVendedor::vendedoresString() const
{
    return modelo_->vendedoresString();
}

bool SeleccionaVendedor::algunoSeleccionado() const
{
    return modelo_->algunoSeleccionado();
}

QStringList SeleccionaVendedor::resultado()
{
    // Visibility flags live in the caller's list, so they are reset to all visible before the
    // result leaves. The strings count hidden entries either way.
    modelo_->muestraTodos();
    return vendedoresString();
}
