#pragma once

#include "backend/database_connect.h"
#include "line_chart_view.h"
#include "records/charts_request.h"
#include "records/datosGPastel.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class PieChartView;
class QFileDialog;
class QImage;
class QLabel;
class QPieSeries;
class QStackedWidget;
class QTableView;
class QToolButton;
class RangeSlider;
class WeeksTableModel;
struct ExportTable;

// The charts screen of one concept: its weeks since the start of 2024 in both
// channels, a movable window of weeks, a sortable week table and the pie of a
// chosen week. It queries once, when it is made.
class GraficasPage : public QWidget {
    Q_OBJECT
public:
    using Semana = std::shared_ptr<datosGraficas>;

    // hoy: the moment the state is made (injectable for tests).
    explicit GraficasPage(const ChartsRequest& solicitud, QWidget* parent = nullptr,
                          QDateTime hoy = QDateTime::currentDateTime());

    // Arguments.
    const QString filtroSucursales;
    const QString filtroVendedores;
    const QString textoVendedores;
    const QString concepto;
    // The home screen's branch names, for the export's heading; the branch
    // filter's codes stand in while it is empty.
    const QString textoSucursales;

    // State.
    QList<Semana> listaGrafica;
    QList<Semana> listaTabla;
    QList<datosGPastel> listaPastel;
    QDateTime hoy;
    QDateTime fechaMinima;
    QDateTime fechaMaxima;
    std::optional<double> minimoEje;
    std::optional<double> maximoEje;
    std::optional<double> escala;
    QPair<QDateTime, QDateTime> rango;
    QString periodoSeleccionado;
    bool verTradicional = true;
    bool verAplicacion = true;
    bool ordenAscendente = false;
    int columnaOrden = 0;

    void _consultaDatos();
    // The query's completion: the weeks, escala and the axis limits.
    void aplicaRespuesta(QList<datosGraficas> respuesta);
    void _ajustaLimites(bool inicial);
    void _rangoSemana();
    static QString fechaFormat(const QDateTime& fecha);
    LineChartView::Tooltip tooltip(int canal, const datosGraficas& semana) const;
    void _muestraGraficaPastel(const Semana& semana);

    // What the controls report.
    void cambiaRango(const QDateTime& inicio, const QDateTime& fin);
    void tocaLeyenda(int serie);
    void tocaEtiqueta(double valor);
    void ordena(int columna, bool ascendente);

    // Every week of the table in its order, under the concept, the filters and the range.
    ExportTable tablaExportable() const;
    // The line chart with its axis labels and legend, at twice the screen's density.
    QImage imagenGrafica() const;
    // "Exportar" and Ctrl+S, "Guardar imagen" and Ctrl+Shift+S: the save dialog,
    // then the file (nothing while the weeks are loading).
    QFileDialog* exporta();
    QFileDialog* guardaImagen();
    // Ctrl+C: the weeks on the clipboard.
    void copia();
    // F5: _consultaDatos again, keeping the range, the hidden lines, the sort
    // and the chosen week where they still exist.
    void recarga();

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
    void muestraOrden();
    void instalaAtajos();
    void restauraVista();

    bool listasCompartidas_ = false; // listaTabla is still listaGrafica itself
    QStackedWidget* pages_ = nullptr;
    QLabel* rangoInicio_ = nullptr;
    QLabel* rangoFin_ = nullptr;
    RangeSlider* slider_ = nullptr;
    QToolButton* leyenda_[2] = {};
    LineChartView* chart_ = nullptr;
    QTableView* table_ = nullptr;
    WeeksTableModel* model_ = nullptr;
    PieChartView* pie_ = nullptr;
    QPieSeries* pieSeries_ = nullptr;

    // What a reload keeps: whether the user sorted the table, and the chosen week.
    struct Vista {
        bool ordenada = false;
        std::optional<QDateTime> semanaElegida;
    };
    std::optional<Vista> recarga_;
    QToolButton* exportar_ = nullptr;
    QToolButton* imagen_ = nullptr;
};
