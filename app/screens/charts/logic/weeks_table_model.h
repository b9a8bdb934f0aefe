#pragma once

#include "chart_weeks.h"

#include <QAbstractTableModel>
#include <QFont>

#include <optional>

class ChartsState;

// The weeks of the charts screen as table rows, in the table's order: start,
// end, both channels, and while "Año anterior" is on, the week 52 weeks earlier
// with the change: both channels together for a concept that adds up, each
// apart for any other. The week still running is in italics and compares
// nothing. It follows the state, which outlives it.
class WeeksTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, in the table's order; the last two only while "Año anterior" is on.
    enum Columna { inicio, termino, aplicacion, tradicional, anioAnterior, cambio };

    explicit WeeksTableModel(const ChartsState& state, QObject* parent = nullptr);

    // Whether the rows sort by the column: the start and either channel do, the rest not.
    static bool ordenable(int columna) { return columna == inicio || columna == aplicacion || columna == tradicional; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refreshSelection();
    // Last year's pair that a column from the fifth on belongs to.
    std::optional<chart_weeks::CifraAnterior> cifraAnterior(const datosGraficas& semana, int column) const;

    const ChartsState& state_;
    QFont regular_;
    QFont semiBold_;
    QFont regularItalic_;
    QFont semiBoldItalic_;
};
