#pragma once

#include "backend/data_source.h"
#include "records/clientesModel.h"
#include "records/shared_list.h"
#include "selection_dialog.h"

class ClientesListModel;
class QToolButton;

// The client dialog: a backend search by part of the name (4 to 200
// characters), ticks on the caller's client list, edited in place.
class SeleccionaCliente : public SelectionDialog {
    Q_OBJECT
public:
    static constexpr int kMinimoBusqueda = 4;
    static constexpr int kMaximoBusqueda = 200; // no real name is longer; the backend refuses longer searches

    SeleccionaCliente(DataSource& fuente, const QString& filtroSucursales, SharedList<clientes>& listaClientes,
                      QWidget* parent = nullptr);

    bool cargando() const { return cargando_; }
    bool busquedaHabilitada() const { return busquedaHabilitada_; }
    QToolButton* botonConsultar() const { return consultar_; }

    // Queries the clients whose name contains the search text; a newer query
    // or the dialog's closing drops the answer of this one, which still runs.
    void consultaClientes();
    void limpiaLista();
    QStringList clientesString() const;

protected:
    bool algunoSeleccionado() const override;
    QStringList resultado() override { return clientesString(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void busca();
    void redraw();
    void errorConsulta(const BackendFailure& failure);

    DataSource& fuente_;
    RequestSeries consultas_{QStringLiteral("clientes")};
    const QString filtroSucursales_;
    ClientesListModel* modelo_;
    QToolButton* consultar_;
    bool cargando_ = false;
    bool busquedaHabilitada_ = false;
    bool sinResultados_ = false; // the last query answered no client
    int aspectoHabilitado_ = -1; // the look the search button was last given
};
