#pragma once

#include <QAbstractTableModel>
#include <QFont>

class ChartsState;

// The weeks of the charts screen as table rows, in the table's order: start,
// end, both channels, and while "Año anterior" is on, both channels of the week
// 52 weeks earlier together with the change. It follows the state, which outlives it.
class WeeksTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WeeksTableModel(const ChartsState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refreshSelection();

    const ChartsState& state_;
    QFont regular_;
    QFont semiBold_;
};
