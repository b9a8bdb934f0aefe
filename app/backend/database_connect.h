// The backend's five actions and the preference store: the program's own data
// source. Each operation first probes the primary endpoint, then posts its
// request to the endpoint that the probe chose, and completes on the caller's
// thread with the records or with a failure. The answer is decoded, echoed and
// read into records on a worker thread; the completions still come in the
// order the answers arrived. No state is kept between calls: a request takes
// a copy of the origins and waits it started with. Completions are delivered
// only while the context object lives.
#pragma once

#include "backend_timeouts.h"
#include "saved_choices.h"

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

class DatabaseProvider final : public SavedChoicesSource {
public:
    // The backend the program was built for, with the program's own waits.
    DatabaseProvider();
    // Another backend (tests and demos): the origins that "/phpapi/talvoro.php"
    // and "/talvoro.php" are appended to.
    DatabaseProvider(QString primaryOrigin, QString fallbackOrigin, BackendTimeouts timeouts = {});

    void getSucursales(QObject* context, Done<sucursales> done, Failed failed) override;
    void getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed) override;
    void getClientes(const QString& sucursales, const QString& valor, QObject* context, Done<clientes> done,
                     Failed failed) override;
    void getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                    const QString& inicio, const QString& termino, QObject* context, Done<datos> done,
                    Failed failed) override;
    void getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                         const QString& inicio, const QString& termino, QObject* context, Done<datosGraficas> done,
                         Failed failed) override;

    // Completes with the URL of the primary endpoint when the probe succeeds, else the fallback's.
    void revisaRuta(QObject* context, std::function<void(QString)> done) const;
    // The probe: true exactly when the primary endpoint answers 200 with an empty body.
    void conecctionIntent(QObject* context, std::function<void(bool)> done) const;

    QString primaryUrl() const { return primaryUrl_; }
    QString fallbackUrl() const { return fallbackUrl_; }
    static QString dbHost();

private:
    template <class Record>
    void request(const char* operation, const char* action,
                 std::initializer_list<std::pair<const char*, std::string>> parameters, bool echoAnswer,
                 const char* key, QObject* context, Done<Record> done, Failed failed) const;

    QString primaryUrl_;
    QString fallbackUrl_;
    BackendTimeouts timeouts_;
};
