#pragma once

#include "screens/home/logic/summary_rows.h"

#include <QWidget>

class QGridLayout;
class QToolButton;

// The sales summary: header cells in the accent colour, striped record rows
// with a chart button before each concept, fractional column widths, and
// every row shown (the screen around it scrolls). Every cell is a real label
// and every chart button a real button, so screen readers and Tab reach them;
// a long concept wraps and its row grows to show it in full. While comparing,
// a "Cambio" column follows "Total", and each figure's tooltip (and its
// description for screen readers) gives the earlier figure and its change.
class SummaryTable : public QWidget {
    Q_OBJECT
public:
    SummaryTable(QColor accent, QColor buttonColor, QWidget* parent = nullptr);

    void setFilas(const QList<FilaTabla>& filas);

    int rowCount() const { return int(filas_.size()); }
    // Six, or seven with the change column while comparing.
    int columnas() const { return columnas_; }
    // The text a cell shows (a record row's first cell: its concept).
    QString texto(int row, int column) const;
    // A cell's background; invalid where there is none.
    QColor fondo(int row, int column) const;
    // A record row's chart button, or nullptr.
    QToolButton* botonGraficas(int row) const;
    // Where a cell lies in the table.
    QRect celda(int row, int column) const;

    // The records' rows alone, as screen readers see the table: a record's
    // index counts records only; the header is row -1.
    int registros() const { return int(celdas_.size()); }
    QWidget* celdaRegistro(int registro, int column) const;
    QString textoRegistro(int registro, int column) const;
    // Where a cell's widget stands, false for any other widget.
    bool posicion(const QObject* cell, int* registro, int* column) const;

signals:
    // The chart button of a record row, with the record's index.
    void graficasPulsadas(int indiceRegistro);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    QColor buttonColor_;
    QList<FilaTabla> filas_;
    int columnas_ = 6;
    QList<QToolButton*> botones_; // by row
    QList<QWidget*> encabezados_;       // the header's six cells
    QList<QList<QWidget*>> celdas_;     // by record, six cells each
    QList<int> filasRegistros_;         // the row of each record
    QGridLayout* grid_ = nullptr;
};
