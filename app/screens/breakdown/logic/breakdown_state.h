// The breakdown of one concept by branch or by salesperson, with no widget:
// one summary request per row (and its earlier-period pair while comparing),
// a few in flight at a time, the answers kept while the screen is open so
// that the concept and the sort change without asking again. The page draws
// from it and hands it the user's actions; every change is announced.
#pragma once

#include "backend/data_source.h"
#include "base/formats.h"
#include "records/breakdown_request.h"
#include "records/datosModel.h"

#include <QList>
#include <QObject>

#include <optional>

class BreakdownState : public QObject {
    Q_OBJECT
public:
    enum class Por { sucursal, vendedor };
    static QString clave(Por por);          // "sucursal", "vendedor"
    static Por porDe(const QString& clave); // anything else is sucursal
    static QString etiqueta(Por por);       // "Por sucursal", "Por vendedor"

    // Requests in flight at once unless told otherwise.
    static constexpr int kEnCurso = 4;

    // One row: a branch or a salesperson, and what its requests answered.
    struct Fila {
        BreakdownEntry entrada;
        std::optional<QList<datos>> actual;
        std::optional<QList<datos>> anterior; // while comparing
        QString falla;                        // why its last request failed; empty while none did
        int enCurso = 0;
    };
    enum class Estado { esperando, lista, fallida };

    BreakdownState(DataSource& fuente, BreakdownRequest solicitud, QObject* parent = nullptr);

    const BreakdownRequest& solicitud() const { return solicitud_; }
    Por por() const { return por_; }
    const QString& concepto() const { return concepto_; }
    bool comparando() const { return solicitud_.comparando(); }
    // The concept's place in the summary's order, which gives its value
    // pattern; one the summary did not name is formatted as the sixth.
    int indiceConcepto() const;
    QString patron() const { return formats::patronValor(indiceConcepto()); }

    const QList<Fila>& filas() const { return filas_; }
    Estado estado(int fila) const;
    // The concept's record in a row's answer, or nullptr before the answer or when the concept is missing.
    const datos* cifras(int fila) const;
    const datos* cifrasAnteriores(int fila) const;

    int terminadas() const; // rows answered or failed
    int fallidas() const;
    bool terminado() const { return terminadas() == filas_.size(); }
    // "12 de 48": the rows in, of all.
    QString progreso() const;
    int enCurso() const { return enCurso_; }
    // Every request sent so far, for the measurements.
    int enviadas() const { return enviadas_; }

    void setMaximoEnCurso(int maximo) { maximo_ = std::max(1, maximo); }

    // The saved split, then its breakdown.
    void inicia();
    // Another split: saved, and asked for again.
    void cambiaPor(Por por);
    // Another concept of the same answers: no request.
    void cambiaConcepto(const QString& concepto);
    // The failed rows only, asked for again.
    void reintenta();
    // Leaving: nothing more is sent, and what is out is dropped when it comes.
    void detiene();

signals:
    // A new breakdown: new rows, none answered.
    void filasCambiaron();
    // A row's answer or failure.
    void filaCambio(int fila);
    void conceptoCambio();
    // The rows in, failed or in flight changed.
    void progresoCambio();

private:
    struct Pedido {
        int fila;
        bool anterior;
    };

    void empieza();
    void lanza();
    void envia(const Pedido& pedido);

    DataSource& fuente_;
    BreakdownRequest solicitud_;
    Por por_ = Por::sucursal;
    QString concepto_;
    QList<Fila> filas_;
    QList<Pedido> cola_;
    int maximo_ = kEnCurso;
    int enCurso_ = 0;
    int enviadas_ = 0;
    // One number per breakdown: answers of an earlier one, or after leaving, are dropped.
    RequestSeries desgloses_{QStringLiteral("desglose")};
    quint64 turno_ = 0;
};
