#pragma once

#include "chart/line_chart.h"
#include "records/charts_request.h"
#include "screens/charts/logic/chart_drawing.h"
#include "screens/charts/logic/charts_state.h"

#include <QDateTime>
#include <QWidget>

class LineChartView;
class PieChartView;
class QBoxLayout;
class QFileDialog;
class QImage;
class QLabel;
class QPrintPreviewDialog;
class QStackedWidget;
class QTableView;
class QToolButton;
class RangeSlider;
class WeeksTableModel;
struct ExportTable;
namespace report {
struct Report;
}

// The charts screen of one concept: its weeks since the start of 2024 in both
// channels, with last year beside them on request, a movable window of weeks,
// a sortable week table and the pie of a chosen week. It queries once, when it is made.
class GraficasPage : public QWidget {
    Q_OBJECT
public:
    using Semana = ChartsState::Semana;

    // The weeks come from fuente, which outlives the page; hoy: the moment the
    // state is made (injectable for tests).
    GraficasPage(DataSource& fuente, const ChartsRequest& solicitud, QWidget* parent = nullptr,
                 QDateTime hoy = QDateTime::currentDateTime());

    // What the screen shows; the page keeps no copy of it.
    const ChartsState& state() const { return *state_; }
    ChartsState& state() { return *state_; }

    chart::Tooltip tooltip(int canal, const datosGraficas& semana) const;

    // The weeks of the range in view, in the table's order, under the concept, the filters and the range.
    ExportTable tablaExportable() const;
    // The line chart with its axis labels and legend under a title (the concept,
    // the filters and the range), at twice the screen's density, without the
    // trackball and its tooltips.
    QImage imagenGrafica() const;
    // "Exportar" and Ctrl+S, "Guardar imagen" and Ctrl+Shift+S: the save dialog,
    // then the file (nothing while the weeks are loading).
    QFileDialog* exporta();
    QFileDialog* guardaImagen();
    // Ctrl+C: the weeks on the clipboard.
    void copia();
    // The concept's printed report: the range in view, its chart, the chosen week's pie, its weeks.
    report::Report informe() const;
    // "Imprimir" and Ctrl+P: the print preview (nothing while the weeks are loading).
    QPrintPreviewDialog* imprime();

signals:
    void volver();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    QWidget* buildHeader(bool conRango);
    void redraw();
    void redrawRango();
    void redrawChart();
    void redrawSeleccion();
    chart_drawing::Colores colores() const;
    void muestraOrden();
    void ajustaTabla();
    void instalaAtajos();
    QString tituloRango() const;
    // What the suggested file names say: "Venta del 2024-07-14 al 2026-12-05".
    QString asuntoArchivo() const;

    ChartsState* state_;
    QStackedWidget* pages_ = nullptr;
    QLabel* rangoInicio_ = nullptr;
    QLabel* rangoFin_ = nullptr;
    RangeSlider* slider_ = nullptr;
    // The legend's items: the lines' (by ChartsState::tocaLeyenda's index), then last year's.
    enum ItemLeyenda { itemTradicional, itemAplicacion, itemAnioAnterior, kItemsLeyenda };
    QToolButton* leyenda_[kItemsLeyenda] = {};
    LineChartView* chart_ = nullptr;
    QBoxLayout* bottom_ = nullptr; // the table and the pie
    QTableView* table_ = nullptr;
    QList<int> anchosCeldas_; // each column's widest cell, measured by ajustaTabla
    WeeksTableModel* model_ = nullptr;
    PieChartView* pie_ = nullptr;

    QToolButton* exportar_ = nullptr;
    QToolButton* imprimir_ = nullptr;
    QToolButton* imagen_ = nullptr;
};
