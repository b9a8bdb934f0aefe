#pragma once

#include <QHash>
#include <QPointer>
#include <QTableView>

class QToolButton;
class SummaryModel;

// The sales summary over its model: header cells in the accent colour,
// striped record rows with a chart button and a breakdown button before each
// concept, fractional
// column widths, and an empty band before the sixth record. A long concept
// wraps and its row grows to show it in full. The view is as high as its rows
// up to alturaMaxima, and scrolls itself beyond it. Only the rows in sight
// are measured, and only they (and one row either side, so that Tab goes on
// from the last) hold real buttons, in row order in the Tab chain;
// screen readers read the whole table (summary_table_accessible).
class SummaryTable : public QTableView {
    Q_OBJECT
public:
    SummaryTable(SummaryModel* model, QColor accent, QColor buttonColor, QWidget* parent = nullptr);

    SummaryModel* modelo() const { return modelo_; }
    // The tallest the view grows before it scrolls: the height of the page in sight.
    void setAlturaMaxima(int altura);
    // A record row's chart button while it exists, or nullptr.
    QToolButton* botonGraficas(int registro) const;
    // Its "Desglose de <concepto>" button beside it, likewise.
    QToolButton* botonDesglose(int registro) const;
    // The record of the row whose button has the focus, or -1.
    int registroEnFoco() const;
    // Where a record row's cell lies in the viewport, its band included in the sixth.
    QRect celda(int registro, int column) const { return visualRect(model()->index(registro, column)); }
    QColor colorEncabezado() const { return accent_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The chart button of a record row, with the record's index.
    void graficasPulsadas(int registro);
    // Its breakdown button, its context menu's "Desglose de …", or Ctrl+D on its row.
    void desglosePulsado(int registro);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void alCambiarFilas();
    void ajustaColumnas();
    void actualizaVisibles();
    // A row as high as its wrapped concept, once per column width.
    void mide(int registro);
    void colocaBotones(int desde, int hasta);
    // The row's two buttons side by side, the view's widget of its concept cell.
    QWidget* nuevosBotones(int registro);
    QToolButton* nuevoBoton(QWidget* parent, int registro, const QString& nombre, const QString& prefijo,
                            const QIcon& icon);

    SummaryModel* modelo_;
    QColor accent_;
    QColor buttonColor_;
    int alturaMaxima_ = 600;
    QList<bool> medidas_;                         // by record: its height follows its wrapped concept
    QHash<int, QPointer<QToolButton>> botones_;   // by record, the rows near sight only
    QHash<int, QPointer<QToolButton>> desgloses_; // beside them
    bool actualizando_ = false;
    QSize anunciado_; // the size the page's layout last heard of
};
