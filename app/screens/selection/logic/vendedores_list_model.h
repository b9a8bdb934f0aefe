#pragma once

#include "records/shared_list.h"
#include "records/vendedoresModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The home screen's salesperson list seen as rows: one row per visible entry,
// so hidden entries take no room. Ticks and visibility are edited in place in
// the caller's list, which outlives the model; the model never touches it
// when it is destroyed. When the owner replaces the list, the last search
// applies to the new entries.
class VendedoresListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VendedoresListModel(SharedList<vendedores>& lista, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Qt::CheckStateRole: the row's check box, with no other effect.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows the entries whose trimmed name contains the trimmed text, ignoring
    // case and accents on both sides; an empty text shows everybody. Ticks stay
    // as they are.
    void busca(const QString& texto);
    // A tap on the row outside its check box.
    void tocaFila(int row);
    // That row's salesperson alone ticked, hidden ones unticked; on "Todos", everybody.
    void soloEste(int row);
    // Nobody ticked, "Todos" included.
    void ninguno();
    void muestraTodos() { busca(QString()); }
    // Hidden entries count.
    bool algunoSeleccionado() const;
    // Some salesperson, "Todos" aside, has a row.
    bool hayVendedoresVisibles() const { return filas_.size() > 1 || (filas_.size() == 1 && filas_.first() != 0); }
    // ["%", "Todos"] when "Todos" is ticked, else the ticked codes joined by
    // "|" and the names joined by "; ", hidden entries included.
    QStringList vendedoresString() const;

private:
    // Rows follow the entries' visibility flags again.
    void recarga();
    // The entry of a row; none when the list shrank behind the model's back.
    const vendedores* registro(int row) const;
    void todasCambiaron();

    QList<vendedores>& lista_;
    QString busqueda_;
    QStringList claves_;     // each entry's name, trimmed, upper-cased and without accents
    QList<qsizetype> filas_; // list positions of the visible entries
};
