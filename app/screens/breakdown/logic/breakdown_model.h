// A breakdown as a table model: one row per branch or salesperson, the
// concept's figures in the summary's formats, each row's share of the sum for
// concepts that add up, the earlier total and its change while comparing, and
// the bar of its total. Rows are kept sorted (by "Total", largest first,
// unless told otherwise); a row's answer moves it to its place, and rows not
// in yet, or failed, stay below the rest. Concepts that add up end with
// their sum, which no sort moves. No widget.
#pragma once

#include "base/change_text.h"
#include "breakdown_state.h"
#include "chart/bar_chart.h"

#include <QAbstractTableModel>
#include <QColor>

class BreakdownModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Columna {
        nombre,
        app,
        porcentajeApp,
        tradicional,
        porcentajeTradicional,
        total,
        participacion,
        totalAnterior,
        cambio,
        barra
    };
    enum Rol {
        // bool: the row of the sum.
        SumaRol = Qt::UserRole,
        // change_text::Trend of the total, as an int, on "Cambio".
        TendenciaRol,
    };

    // The bars' colours: the channels' where the concept adds up, total's otherwise.
    struct Colores {
        QColor app;
        QColor tradicional;
        QColor total;
        QColor anterior;
    };

    BreakdownModel(BreakdownState& state, Colores colores, QObject* parent = nullptr);

    const BreakdownState& estado() const { return state_; }

    // The columns shown, left to right: the share only for concepts that add
    // up, the earlier total and "Cambio" only while comparing, the bars last.
    const QList<Columna>& columnas() const { return columnas_; }
    int columna(Columna c) const { return int(columnas_.indexOf(c)); }
    // The visible header: "Sucursal" or "Vendedor", "App", "%", "Tradicional", "%", "Total", ...
    QString encabezado(int column) const;
    // As readers hear it: "% App", "% Tradicional", "% del total", "Total anterior", ...
    QString encabezadoLeido(int column) const;

    // The state's row shown at a view's row, or -1 for the sum.
    int filaDe(int row) const { return row < orden_.size() ? orden_[row] : -1; }
    bool conSuma() const;
    // A cell's figure: the sum's for its row; nothing for names and rows not in.
    std::optional<double> cifra(int row, int column) const;
    // The pattern a column's figures are shown in.
    QString patron(int column) const;
    QString texto(int row, int column) const;
    // A failed row's reason; while comparing, a figure's earlier value and its change.
    QString ayuda(int row, int column) const;
    // "Centro: 150 mil, 41 % del total", as the bar is read out.
    QString descripcion(int row) const;
    change_text::Trend tendencia(int row) const;

    // A row's bar, all of them reading against escalaBarras().
    chart::Bar barra(int row) const;
    double escalaBarras() const;
    // Every row's bar, the sum's excepted, in the rows' order.
    chart::BarChart barras() const;

    Columna columnaOrden() const { return columnaOrden_; }
    Qt::SortOrder orden() const { return sentido_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void reinicia();
    void alCambiarFila(int fila);
    // Whether state row a stands before state row b in the order in force.
    bool antes(int a, int b) const;
    std::optional<double> valor(int fila, Columna c) const;
    std::optional<double> suma(std::optional<double> datos::*campo, bool anterior) const;
    std::optional<double> participacion(int fila) const;
    void cambianTodas(Columna c);

    BreakdownState& state_;
    Colores colores_;
    QList<Columna> columnas_;
    QList<int> orden_; // the state's rows in the order shown
    Columna columnaOrden_ = Columna::total;
    Qt::SortOrder sentido_ = Qt::DescendingOrder;
};
