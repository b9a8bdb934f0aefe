// The home screen's state and rules, with no widget: the start-up chain
// (branches, saved choice, salespeople, summary), the filters and their texts,
// the dates and the summary rows. The page draws from it and hands it the
// user's actions; every change is announced by a signal.
#pragma once

#include "backend/data_source.h"
#include "comparison.h"
#include "records/clientesModel.h"
#include "records/shared_list.h"
#include "summary_model.h"

#include <QColor>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class HomeState : public QObject {
    Q_OBJECT
public:
    enum class Campo { inicio, termino };
    // What the summary is compared with; "comparacion" keeps it between runs.
    enum class Comparacion { ninguna, anterior, anio };
    static QString clave(Comparacion comparacion);          // "ninguna", "anterior", "anio"
    static Comparacion comparacionDe(const QString& clave); // anything else is ninguna
    static QString etiqueta(Comparacion comparacion);       // "Sin comparar", "Periodo anterior", ...
    // The same, short enough for a narrow drop-down: "Año anterior" for the last.
    static QString etiquetaCorta(Comparacion comparacion);

    // now: the moment the state is created. Nothing is asked until inicia.
    explicit HomeState(DataSource& fuente, QDateTime now = QDateTime::currentDateTime(), QObject* parent = nullptr);

    // The start of the default range: the UTC date seven days before now's local date.
    static QDateTime inicioPorDefecto(const QDateTime& now);

    // The summary rows as the table, the export and the print read them.
    const SummaryModel& resumen() const { return *resumen_; }
    SummaryModel* modeloResumen() { return resumen_; }
    const QList<datos>& listaDatos() const { return listaDatos_; }
    const QList<sucursales>& listaSucursales() const { return listaSucursales_; }
    const QList<vendedores>& listaVendedores() const { return listaVendedores_.items; }
    const QList<clientes>& listaClientes() const { return listaClientes_.items; }
    const QString& textoSucursales() const { return textoSucursales_; }
    const QString& textoVendedores() const { return textoVendedores_; }
    const QString& filtroVendedores() const { return filtroVendedores_; }
    const QString& textoClientes() const { return textoClientes_; }
    const QString& filtroClientes() const { return filtroClientes_; }
    const QDateTime& fechaInicio() const { return fechaInicio_; }
    const QDateTime& fechaTermino() const { return fechaTermino_; }
    const QDateTime& fecha(Campo campo) const { return campo == Campo::inicio ? fechaInicio_ : fechaTermino_; }
    bool cargandoInicio() const { return cargandoInicio_; }
    bool cargandoDatos() const { return cargandoDatos_; }
    // The backend answered no branch at all: start-up cannot go on.
    bool sinSucursales() const { return sinSucursales_; }
    // A start-up step failed: nothing goes on until reintentaInicio.
    bool falloInicio() const { return cargaFallida_ != CargaInicial::ninguno; }
    // When the figures shown were answered (invalid before the first answer),
    // and whether a later query failed or was refused, so that they are old.
    const QDateTime& actualizado() const { return actualizado_; }
    bool cifrasViejas() const { return cifrasViejas_; }
    // The line under the table: "Actualizado a las 10:42", "No se pudo
    // actualizar; cifras de las 10:42", or empty before any answer.
    QString notaActualizacion() const;
    Comparacion comparacion() const { return comparacion_; }
    // The comparison of the rows shown, which a later choice changes only once answered.
    Comparacion comparacionMostrada() const { return comparacionMostrada_; }
    // The figures of the earlier period beside the ones shown, and that period;
    // empty and nothing while the summary shows no comparison.
    const QList<datos>& listaAnterior() const { return listaAnterior_; }
    const std::optional<comparison::Period>& periodoAnterior() const { return periodoAnterior_; }
    // The earlier period's query failed: the figures show without it.
    bool falloComparacion() const { return falloComparacion_; }
    // The figures shown wait for their earlier period's answer.
    bool cargandoComparacion() const { return cargandoComparacion_; }
    // The line under the table when none of the chosen salespeople is in the
    // ticked branches, so that every figure is 0; empty otherwise.
    QString notaVendedores() const;
    // The line under the table about the comparison: its dates, or why it is missing.
    QString notaComparacion() const;
    QColor colorFilaPar() const { return colorFilaPar_; }
    QColor colorFilaImpar() const { return colorFilaImpar_; }

    // Where the state's requests go; the client dialog searches there too.
    DataSource& fuente() const { return fuente_; }

    // The lists the selection dialogs edit in place (ticks, visibility, found
    // clients); their models follow the state's replacements by themselves.
    SharedList<vendedores>& vendedoresDelDialogo() { return listaVendedores_; }
    SharedList<clientes>& clientesDelDialogo() { return listaClientes_; }

    // Start-up: the branches (and from there the whole chain), and the clients.
    void inicia();
    // Runs the start-up chain again from the step that failed; nothing else retries.
    void reintentaInicio();
    void cargaSucursales();
    void cargaVendedores();
    void cargaClientes();
    void guardaSucursales();
    QString sucursalesString() const;
    void consultaDatos();
    void seleccionaSucursales();

    // A tap on a branch entry; the last ticked branch stays ticked.
    void cambiaSucursal(int index);
    // "Todas", and one branch alone: each one change, however many ticks move.
    void todasLasSucursales();
    void soloSucursal(int index);
    // The date picker's answer: a local date at midnight, a change only when it differs.
    void cambiaFecha(Campo campo, const QDate& elegida);
    // "Comparar con": a comparison queries again; "Sin comparar" only drops it.
    void cambiaComparacion(Comparacion comparacion);
    // An entry of the "Periodo" menu: both dates at once, then one query.
    void aplicaPeriodo(comparison::CommonPeriod periodo);
    // The local calendar day of the clock, which the menu's periods count from.
    QDate hoy() const;
    // Whether the dates in force are that entry's today.
    bool periodoVigente(comparison::CommonPeriod periodo) const;
    // The results of the selection dialogs: codes and names.
    void aplicaClientes(const QStringList& resultado);
    void aplicaVendedores(const QStringList& resultado);
    // The trimmed concept of a summary record, or nothing for a row that is not one.
    std::optional<QString> concepto(int registro) const;

    // The clock that dates the answers (the current local time by default).
    void setReloj(std::function<QDateTime()> reloj) { reloj_ = std::move(reloj); }

    static inline const QString kVendedoresFuera
        = QStringLiteral("Los vendedores elegidos no están en las sucursales elegidas.");
    static inline const QString kPeriodoLargo
        = QStringLiteral("La comparación con el año anterior necesita un periodo de un año o menos.");
    static inline const QString kFechasInvertidas = QStringLiteral("«Desde» no puede ser posterior a «Hasta».");

signals:
    // The filters, their texts, the dates or the loading flags changed.
    void cambio();
    // A summary answer: new rows.
    void filasCambiaron();
    void listaVendedoresCambio();
    // A new branch list (with its restored ticks), or one branch's tick changed.
    void listaSucursalesCambio();
    void sucursalCambio(int index);
    void fallo(const BackendFailure& failure);
    // The earlier period's query failed; the figures show without it, and no dialog is raised.
    void falloAnterior(const BackendFailure& failure);
    // A query refused before it was sent, with the reason for the user.
    void aviso(const QString& texto);

private:
    // The start-up loads, in order: the branches, then their salespeople.
    enum class CargaInicial { ninguno, sucursales, vendedores };

    // The newest summary query, from its sending until both its halves are in.
    struct Consulta {
        bool esperaResumen = false;
        bool periodoLargo = false; // compared with the year before, but too long for it: not asked
        // What its earlier period is compared as; ninguna when none was asked or it was dropped since.
        Comparacion comparacion = Comparacion::ninguna;
        comparison::Period periodoAnterior;
        std::optional<QList<datos>> anterior; // answered before the summary
        bool anteriorFallido = false;
    };

    void aplicaResumen(QList<datos> respuesta);
    void aplicaAnterior(QList<datos> respuesta);
    void falloDelAnterior(const BackendFailure& failure);
    bool olvidaConsulta();
    bool olvidaAnterior();
    void construyeFilas();

    void aplicaSucursales(QList<sucursales> respuesta);
    // Each branch ticked as marcada says; one salesperson request and one save when any tick moved.
    void marcaSucursales(const std::function<bool(qsizetype)>& marcada);
    void sucursalesCambiaron();
    void falloResumen();
    void falloCarga(CargaInicial carga, const BackendFailure& failure);

    DataSource& fuente_;
    // Only the newest request of each kind is applied.
    RequestSeries consultasResumen_{QStringLiteral("resumen")};
    RequestSeries consultasAnterior_{QStringLiteral("periodo anterior")};
    RequestSeries consultasVendedores_{QStringLiteral("vendedores")};
    Consulta consulta_;
    SummaryModel* resumen_ = nullptr; // a child of the state
    QList<datos> listaDatos_;
    QList<datos> listaAnterior_;
    std::optional<comparison::Period> periodoAnterior_;
    Comparacion comparacionMostrada_ = Comparacion::ninguna; // of the rows shown
    bool falloComparacion_ = false;
    bool cargandoComparacion_ = false;
    bool periodoLargo_ = false; // compared with the year before, but too long for it
    Comparacion comparacion_ = Comparacion::ninguna;
    QList<sucursales> listaSucursales_;
    SharedList<vendedores> listaVendedores_;
    SharedList<clientes> listaClientes_;
    QString textoSucursales_;
    QString textoVendedores_ = QStringLiteral("Todos");
    QString filtroVendedores_ = QStringLiteral("%");
    QString textoClientes_ = QStringLiteral("Todos");
    QString filtroClientes_ = QStringLiteral("%");
    QDateTime fechaInicio_;
    QDateTime fechaTermino_;
    bool cargandoInicio_ = true;
    bool cargandoDatos_ = true;
    bool sinSucursales_ = false;
    CargaInicial cargaFallida_ = CargaInicial::ninguno;
    QDateTime actualizado_;
    bool cifrasViejas_ = false;
    std::function<QDateTime()> reloj_ = [] { return QDateTime::currentDateTime(); };
    QColor colorFilaPar_ = QColor::fromRgba(0x33FDB813);
    QColor colorFilaImpar_ = QColor::fromRgba(0x66FDB813);
};
