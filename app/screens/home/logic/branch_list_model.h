#pragma once

#include <QAbstractListModel>

class HomeState;

// The state's branch list seen as checkable rows: the trimmed name and the
// tick. Rows are read from the state when drawn, never copied, so a new list
// or a tick costs the same for any length. Ticks change only through the
// state's own rules (HomeState::cambiaSucursal); the model follows them.
class BranchListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BranchListModel(HomeState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    HomeState& state_;
};
