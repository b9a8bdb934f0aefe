#pragma once

#include "records/shared_list.h"
#include "records/vendedoresModel.h"
#include "selection_dialog.h"

class VendedoresListModel;

// The salesperson dialog: the caller's salesperson list filtered locally as
// the user types, with ticks and visibility edited in place.
class SeleccionaVendedor : public SelectionDialog {
    Q_OBJECT
public:
    explicit SeleccionaVendedor(SharedList<vendedores>& listaVendedores, QWidget* parent = nullptr);

    QStringList vendedoresString() const;

protected:
    bool algunoSeleccionado() const override;
    QStringList resultado() override;

private:
    void _busqueda();

    VendedoresListModel* modelo_;
};
