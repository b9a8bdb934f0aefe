// What the screens' states ask of the outside world: the backend operations
// they start, the saved branch choice, the saved comparison and the saved
// split of a breakdown. The program's one source, DatabaseProvider, goes to the
// backend and the preference store; the shell owns it and hands it to each
// screen. Tests give a scripted one.
#pragma once

#include "base/app_export.h"
#include "records/clientesModel.h"
#include "records/datosGraficasModel.h"
#include "records/datosModel.h"
#include "records/sucursalesModel.h"
#include "records/vendedoresModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// A failed operation: the text the user sees, and where it happened, innermost first.
struct BackendFailure {
    QString text;
    QStringList trace;
};

// The failure and its trace on the console, where every failure is written.
void writeFailure(const BackendFailure& failure);

// Numbers the requests of one kind so that only the newest one counts: the
// completion of a request superseded by a later one, or by a choice that
// needs none, changes nothing and is written to the console as dropped.
// Nothing is cancelled; a superseded request runs to its end unseen.
class TALVORO_APP_EXPORT RequestSeries {
public:
    explicit RequestSeries(QString kind) : kind_(std::move(kind)) { }

    // Numbers a new request; every earlier one is superseded.
    quint64 next() { return ++newest_; }
    // Supersedes the request out, if any, without starting another.
    void supersede() { ++newest_; }
    // Whether the completion of request number is to be applied; one that
    // is not goes to the console only.
    bool accepts(quint64 number) const;
    bool accepts(quint64 number, const BackendFailure& failure) const;

private:
    QString kind_;
    quint64 newest_ = 0;
};

class DataSource {
public:
    template <class Record> using Done = std::function<void(QList<Record>)>;
    using Failed = std::function<void(const BackendFailure&)>;

    virtual ~DataSource() = default;

    // Each completes later, on the caller's thread, and only while context lives.
    virtual void getSucursales(QObject* context, Done<sucursales> done, Failed failed) = 0;
    virtual void getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed) = 0;
    virtual void getClientes(const QString& sucursales, const QString& valor, QObject* context, Done<clientes> done,
                             Failed failed)
        = 0;
    virtual void getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                            const QString& inicio, const QString& termino, QObject* context, Done<datos> done,
                            Failed failed)
        = 0;
    virtual void getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                                 const QString& inicio, const QString& termino, QObject* context,
                                 Done<datosGraficas> done, Failed failed)
        = 0;

    // "sucursalesFiltro": the saved branch codes, or nothing when none are
    // saved or the store cannot give a list of texts.
    virtual std::optional<QStringList> sucursalesFiltro() = 0;
    virtual void guardaSucursalesFiltro(const QStringList& codigos) = 0;
    // "comparacion": the text saved, or empty when nothing readable is.
    virtual QString comparacion() = 0;
    virtual void guardaComparacion(const QString& clave) = 0;
    // "desglose": how a breakdown was last split, or empty when nothing readable is saved.
    virtual QString desglose() = 0;
    virtual void guardaDesglose(const QString& clave) = 0;
};
