// The charts screen's state and rules, with no widget: the weeks of one
// concept, the range in view and its axis limits, the hidden lines, the
// table's sort and the chosen week. The page draws from it and hands it the
// user's actions; every change is announced by a signal.
#pragma once

#include "backend/data_source.h"
#include "records/charts_request.h"
#include "records/datosGPastel.h"
#include "records/datosGraficasModel.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPair>

#include <memory>
#include <optional>

class ChartsState : public QObject {
    Q_OBJECT
public:
    using Semana = std::shared_ptr<datosGraficas>;

    // hoy: the moment the state is made. Nothing is queried until consultaDatos.
    ChartsState(DataSource& fuente, ChartsRequest solicitud, QDateTime hoy = QDateTime::currentDateTime(),
                QObject* parent = nullptr);

    const QString& filtroSucursales() const { return solicitud_.filtroSucursales; }
    const QString& filtroVendedores() const { return solicitud_.filtroVendedores; }
    const QString& textoVendedores() const { return solicitud_.textoVendedores; }
    const QString& concepto() const { return solicitud_.concepto; }
    // The branches as the headings name them: the home screen's names, else the filter's codes.
    const QString& textoSucursales() const;
    // The home screen filters by client, which the charts cannot: the headings say so.
    bool clientesFiltrados() const;
    // Whether the concept's channels add up to a figure of their own (see concept_kind.h).
    bool sumaCanales() const { return sumaCanales_; }

    // The weeks in the answer's order; the chart and the table show them in orders of their own.
    const QList<Semana>& semanas() const { return semanas_; }
    qsizetype cuenta() const { return semanas_.size(); }
    // The answer's order until the table's first sort, the start dates' order from then on.
    const Semana& semanaGrafica(qsizetype indice) const { return semanas_[ordenGrafica_[indice]]; }
    // The table's order: the answer's until its first sort.
    const Semana& semanaTabla(qsizetype fila) const { return semanas_[ordenTabla_[fila]]; }
    QList<Semana> listaGrafica() const;
    QList<Semana> listaTabla() const;
    // The table's weeks that start within rango, in the table's order: what the export holds.
    QList<Semana> listaTablaEnRango() const;
    // The first and last chart index in view; a limit of -1 stands for the first or the last week.
    QPair<qsizetype, qsizetype> semanasEnVista() const;
    // The chosen week's chart index, or -1.
    qsizetype indiceElegido() const;
    const QList<datosGPastel>& listaPastel() const { return listaPastel_; }

    const QDateTime& hoy() const { return hoy_; }
    const QDateTime& fechaMinima() const { return fechaMinima_; }
    const QDateTime& fechaMaxima() const { return fechaMaxima_; }
    const QPair<QDateTime, QDateTime>& rango() const { return rango_; }
    // Indexes into the chart's order; -1 when the range's end matches no week.
    std::optional<double> minimoEje() const { return minimoEje_; }
    std::optional<double> maximoEje() const { return maximoEje_; }
    std::optional<double> escala() const { return escala_; }
    const QString& periodoSeleccionado() const { return periodoSeleccionado_; }
    bool verTradicional() const { return verTradicional_; }
    bool verAplicacion() const { return verAplicacion_; }
    // Last year's lines beside the shown ones, and the table's "Año anterior" and "Cambio".
    bool verAnioAnterior() const { return verAnioAnterior_; }
    // The week that starts 364 days (52 weeks) before this one, from the
    // answer or from the year before its first week, or none.
    const datosGraficas* anioAnterior(const datosGraficas& semana) const;
    // The week holds today: its figures are only part of a week.
    bool enCurso(const datosGraficas& semana) const;
    bool ordenAscendente() const { return ordenAscendente_; }
    int columnaOrden() const { return columnaOrden_; }

    // Starts the query of every week from 2023-12-31 to the current week.
    void consultaDatos();
    // Starts the query of the 52 weeks before the first one, for last year's
    // lines and columns alone; "Año anterior" asks for them once, and a
    // reload again.
    void consultaAnioAnterior();
    // Its answer: the weeks last year's figures of the first year come from.
    void aplicaAnioAnterior(QList<datosGraficas> respuesta);
    // The query's answer: the weeks, escala and the axis limits (and, after a
    // reload, the sort and the chosen week again). An empty answer changes nothing.
    void aplicaRespuesta(QList<datosGraficas> respuesta);
    // The axis limits from rango; inicial false aligns rango to whole weeks first.
    void ajustaLimites(bool inicial);
    void rangoSemana();
    // The chosen week: its row selected, its label bold, its pie.
    void muestraGraficaPastel(const Semana& semana);

    // What the controls report.
    void cambiaRango(const QDateTime& inicio, const QDateTime& fin);
    void tocaLeyenda(int serie);
    void tocaAnioAnterior();
    // An axis label's value as an index into the chart's weeks; any other value changes nothing.
    void tocaEtiqueta(double valor);
    void tocaFila(qsizetype fila);
    // Left (-1) or Right (+1) on the chart: the chosen week moves among the weeks
    // in view; with none chosen in view, the last week in view is chosen; at
    // either end nothing happens.
    void mueveSemana(int paso);
    // (column, ascending) as the table reports it; "ascending" shows the largest first.
    void ordena(int columna, bool ascendente);
    // The query again, keeping the range, the hidden lines, the sort and the
    // chosen week where it still exists.
    void recarga();

signals:
    // A new answer: every week, the limits, the order and the choice may differ.
    void semanasCambiaron();
    void rangoCambio();
    void lineasCambiaron();
    // "Año anterior" on or off, or the year before arrived: the chart's
    // lines and the table's columns.
    void anioAnteriorCambio();
    void ordenCambio();
    void seleccionCambio();
    void fallo(const BackendFailure& failure);

private:
    void ajusta(bool inicial);
    void aplicaOrden(int columna, bool ascendente);
    void elige(const Semana* semana);

    DataSource& fuente_;
    RequestSeries consultas_{QStringLiteral("gráficas")}; // a reload's answer makes older ones moot
    RequestSeries consultasAnteriores_{QStringLiteral("gráficas del año anterior")};
    const ChartsRequest solicitud_;
    const bool sumaCanales_;

    QList<Semana> semanas_;
    QList<qsizetype> ordenTabla_;            // table row -> index into semanas_
    QList<qsizetype> ordenGrafica_;          // chart point -> index into semanas_
    QHash<QDate, qsizetype> porInicio_;      // a week's start day -> index into semanas_
    QHash<QDate, datosGraficas> anteriores_; // the year before the first week, by start day
    bool anterioresPedidos_ = false;         // asked for, answered or on the way
    bool ordenada_ = false;                  // the table was sorted at least once
    QList<datosGPastel> listaPastel_;
    QDateTime hoy_;
    QDate hoyDia_; // hoy's calendar day, read once: every cell asks whether its week holds it
    QDateTime fechaMinima_;
    QDateTime fechaMaxima_;
    std::optional<double> minimoEje_;
    std::optional<double> maximoEje_;
    std::optional<double> escala_;
    QPair<QDateTime, QDateTime> rango_;
    QString periodoSeleccionado_;
    bool verTradicional_ = true;
    bool verAplicacion_ = true;
    bool verAnioAnterior_ = false;
    bool ordenAscendente_ = false;
    int columnaOrden_ = 0;

    // A reload under way: whether the table was sorted, and the chosen week's start.
    struct Vista {
        bool ordenada = false;
        std::optional<QDateTime> semanaElegida;
    };
    std::optional<Vista> recarga_;
};
