#pragma once

#include "records/datosGraficasModel.h"

#include <QAbstractTableModel>
#include <QFont>

#include <memory>

// The weeks of the charts screen as table rows: start, end, both channels.
class WeeksTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WeeksTableModel(QObject* parent = nullptr);

    void setSemanas(const QList<std::shared_ptr<datosGraficas>>& semanas);
    // The rows' selection flags changed.
    void refreshSelection();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<std::shared_ptr<datosGraficas>> semanas_;
    QFont regular_;
    QFont semiBold_;
};
