#pragma once

#include "records/clientesModel.h"
#include "records/shared_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The home screen's client list seen as rows, edited in place: the tick rules
// of a row tap, the clearing before a search and the result texts. The list
// belongs to the caller and outlives the model; the model never touches it
// when it is destroyed, and shows the new rows when the owner replaces it.
class ClientesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ClientesListModel(SharedList<clientes>& lista, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Qt::CheckStateRole: the row's check box, with no other effect.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A tap on the row outside its check box.
    void tocaFila(int row);
    // Keeps only the "Todos" entry (code 0), with its tick.
    void limpiaLista();
    // A query's answer, appended in the order received.
    void agrega(QList<clientes> registros);
    bool algunoSeleccionado() const;
    // [codes joined by "|", trimmed names joined by ", "] of the ticked entries.
    QStringList clientesString() const;

    static bool esTodos(const clientes& cliente) { return cliente.cliente == 0; }

private:
    QList<clientes>& lista_;
};
