// The sales summary as a table model: one row per record of the answer, in
// its order, under six columns, and "Cambio" a seventh beside an earlier
// period's answer. Each row is kept as its record and, while comparing, the
// earlier record of the same concept; every text, tooltip and colour is made
// when a view, the export or the print asks for it, so that an answer of any
// length is taken in at once. No widget.
#pragma once

#include "base/formats.h"
#include "comparison.h"
#include "records/datosModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>

// The earlier period beside the figures: its answer and how to name it ("Periodo anterior").
struct Comparado {
    QList<datos> anteriores;
    QString nombre;
};

using formats::patronValor;

// For each record, the index of the first record of the same trimmed concept
// in the earlier answer, or -1. Linear in both answers; safe on any thread.
QList<qint32> emparejaConceptos(const QList<datos>& actuales, const QList<datos>& anteriores);

class SummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columna { concepto, app, porcentajeApp, tradicional, porcentajeTradicional, total, cambio };
    enum Rol {
        // bool: an empty band stands above this row, the sixth record.
        SeparadorAntesRol = Qt::UserRole,
        // comparison::Trend of the total, as an int, on "Cambio".
        TendenciaRol,
    };

    // Answers up to this many records, both periods together, are matched
    // with the earlier period at once; longer ones on a worker thread.
    static constexpr qsizetype kEmparejaAlInstante = 4096;

    SummaryModel(QColor colorFilaPar, QColor colorFilaImpar, QObject* parent = nullptr);

    // A new answer, beside the earlier period's or alone. The records show at
    // once; a long comparison fills "Cambio" and the tooltips when its match
    // is ready (emparejando() until then).
    void muestra(QList<datos> actuales, std::optional<Comparado> comparado = std::nullopt);

    // Nothing shown yet: no answer, and no failure that left the header alone.
    bool sinRespuesta() const { return sinRespuesta_; }
    bool comparando() const { return comparado_.has_value(); }
    bool emparejando() const { return emparejando_; }
    // Waits for a running match and applies it, for a reader that needs
    // every figure now (the export, the print).
    void terminaEmparejamiento();
    const QString& nombreAnterior() const;

    int registros() const { return int(actuales_.size()); }
    const datos& registro(int row) const { return actuales_[row]; }
    // The record of the same trimmed concept in the earlier answer; nullptr
    // when it has none, when not comparing, or while matching.
    const datos* anterior(int row) const;
    // One of its figures; a concept missing from the earlier answer sold
    // nothing then. Nothing when not comparing, or while matching.
    std::optional<double> cifraAnterior(int row, std::optional<double> datos::*campo) const;

    // What a cell shows: the trimmed concept, a figure in its row's pattern, the change.
    QString texto(int row, int column) const;
    // The help text of a figure while comparing: the earlier figure and how it moved.
    QString ayuda(int row, int column) const;
    // The visible header: "", "App", "%", "Tradicional", "%", "Total", "Cambio".
    QString encabezado(int column) const;
    // The header as readers hear it: "Concepto", "App", "% App", ...
    static QString encabezadoLeido(int column);
    // How the total moved; "same" without a comparison.
    comparison::Trend tendencia(int row) const;
    QColor fondo(int row) const { return row % 2 == 0 ? colorFilaPar_ : colorFilaImpar_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void aplicaEmparejados(QList<qint32> indices);

    QColor colorFilaPar_;
    QColor colorFilaImpar_;
    QList<datos> actuales_;
    std::optional<Comparado> comparado_;
    QList<qint32> emparejados_; // by row, the earlier record's index or -1; empty while matching
    bool emparejando_ = false;
    bool sinRespuesta_ = true;
    QPointer<QFutureWatcher<QList<qint32>>> emparejo_; // the running match; one for an earlier answer is dropped
};
