#pragma once

#include "backend/database_connect.h"
#include "line_chart_view.h"
#include "models/datosGPastel.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class PieChartView;
class QLabel;
class QPieSeries;
class QStackedWidget;
class QTableView;
class QToolButton;
class RangeSlider;
class WeeksTableModel;

// The charts screen of one concept: its weeks since the start of 2024 in both
// channels, a movable window of weeks, a sortable week table and the pie of a
// chosen week. It queries once, when it is made.
class GraficasPage : public QWidget {
    Q_OBJECT
public:
    using Semana = std::shared_ptr<datosGraficas>;

    // hoy: the moment the state is made (injectable for tests).
    GraficasPage(QString filtroSucursales, QString filtroVendedores, QString textoVendedores, QString concepto,
                 QWidget* parent = nullptr, QDateTime hoy = QDateTime::currentDateTime());

    // Arguments.
    const QString filtroSucursales;
    const QString filtroVendedores;
    const QString textoVendedores;
    const QString concepto;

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
};
