#pragma once

#include "summary_rows.h"

#include <QTableWidget>

// The sales summary: header cells in the accent colour, striped record rows
// with a chart button before each concept, fractional column widths, and
// every row shown (the screen around it scrolls).
class SummaryTable : public QTableWidget {
    Q_OBJECT
public:
    SummaryTable(QColor accent, QColor buttonColor, QWidget* parent = nullptr);

    void setFilas(const QList<FilaTabla>& filas);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The chart button of a record row, with the record's index.
    void graficasPulsadas(int indiceRegistro);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();

    QColor accent_;
    QColor buttonColor_;
};
