// The backend's five actions. Each operation first probes the primary
// endpoint, then posts its request to the endpoint that the probe chose, and
// completes on the caller's thread with the records or with a failure. The
// answer is decoded, echoed and read into records on a worker thread; the
// completions still come in the order the answers arrived. No state is kept
// between calls. Completions are delivered only while the context object lives.
#pragma once

#include "backend_timeouts.h"
#include "data_source.h"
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

class DatabaseProvider {
public:
    template <class Record>
    using Done = std::function<void(QList<Record>)>;
    using Failed = std::function<void(const BackendFailure&)>;

    static void getSucursales(QObject* context, Done<sucursales> done, Failed failed);
    static void getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed);
    static void getClientes(const QString& sucursales, const QString& valor, QObject* context,
                            Done<clientes> done, Failed failed);
    static void getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                           const QString& inicio, const QString& termino, QObject* context,
                           Done<datos> done, Failed failed);
    static void getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                                const QString& inicio, const QString& termino, QObject* context,
                                Done<datosGraficas> done, Failed failed);

    // Completes with the URL of the primary endpoint when the probe succeeds, else the fallback's.
    static void revisaRuta(QObject* context, std::function<void(QString)> done);
    // The probe: true exactly when the primary endpoint answers 200 with an empty body.
    static void conecctionIntent(QObject* context, std::function<void(bool)> done);

    // Read the records under the action's answer key; throw on any bad element.
    static QList<sucursales> parseSucursales(const ordered_json& answer);
    static QList<vendedores> parseVendedores(const ordered_json& answer);
    static QList<clientes> parseClientes(const ordered_json& answer);
    static QList<datos> parseTalvoro(const ordered_json& answer);
    static QList<datosGraficas> parseDatosGrafica(const ordered_json& answer);

    static QString primaryUrl();
    static QString fallbackUrl();
    static QString dbHost();

    // Points the provider at other origins (tests and demos); empty texts restore the built ones.
    static void setOrigins(const QString& primaryOrigin, const QString& fallbackOrigin);
    // Shorter waits for tests; BackendTimeouts{} restores the program's own.
    static void setTimeouts(BackendTimeouts timeouts);
};
