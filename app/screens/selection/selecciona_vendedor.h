#pragma once

#include "records/vendedoresModel.h"
#include "selection_dialog.h"

#include <QList>

class VendedoresListModel;

// The salesperson dialog: the caller's salesperson list filtered locally as
// the user types, with ticks and visibility edited in place.
class SeleccionaVendedor : public SelectionDialog {
    Q_OBJECT
public:
    explicit SeleccionaVendedor(QList<vendedores>& listaVendedores, QWidget* parent = nullptr);

    QStringList vendedoresString() const;
    // The caller replaced the list's contents while the dialog is open.
    void recargaLista();

protected:
    bool algunoSeleccionado() const override;
    QStringList resultado() override;

private:
    void _busqueda();

    VendedoresListModel* modelo_;
};
