/*
 * Implements the provider's operations as two POSTs each. The first is a probe of the primary
 * endpoint with an empty action, which picks the URL. The second is the action's envelope
 * (database host, action, parameters), sent to that URL; the array under the action's key is then
 * read into records. Each call copies only the two URLs and the timeouts into its callbacks, so
 * concurrent operations share no mutable state.
 */
#include "database_connect.h"

#include "backend/backend_config.h"
#include "http_post.h"
#include "record_reading.h"
#include "request_pipeline.h"

#include <string>

namespace {

std::string utf8(const QString& text)
{
    // toStdString yields UTF-8, the encoding the JSON envelope is built from.
    return text.toStdString();
}

} // namespace

DatabaseProvider::DatabaseProvider()
    : DatabaseProvider(QString::fromUtf8(backend_config::kPrimaryOrigin),
                       QString::fromUtf8(backend_config::kFallbackOrigin))
{
}

// The two endpoints differ in path as well as origin: with origin O, the primary is O +
// "/phpapi/talvoro.php" and the fallback O + "/talvoro.php".
DatabaseProvider::DatabaseProvider(QString primaryOrigin, QString fallbackOrigin, BackendTimeouts timeouts)
    : primaryUrl_(primaryOrigin + QStringLiteral("/phpapi/talvoro.php")),
      fallbackUrl_(fallbackOrigin + QStringLiteral("/talvoro.php")), timeouts_(timeouts)
{
}

// Probe, then post and read: the route every operation takes.
template <class Record>
void DatabaseProvider::request(const char* operation, const char* action,
                               std::initializer_list<std::pair<const char*, std::string>> parameters, bool echoAnswer,
                               const char* key, QObject* context, Done<Record> done, Failed failed) const
{
    // The body is built once, before the probe, and moved into the callback, so whichever URL wins
    // receives the same bytes.
    QByteArray body = QByteArray::fromStdString(request_pipeline::envelope(utf8(dbHost()), action, parameters));
    // Everything is captured by value because the callback runs after this call has returned.
    revisaRuta(context, [=, limits = request_pipeline::limits(timeouts_), body = std::move(body)](const QString& url) {
        // This trace is appended after the client's own detail in every failure, naming the URL
        // actually chosen and the operation.
        const QStringList trace{QStringLiteral("POST %1 (\"%2\")").arg(url, QLatin1String(action)),
                                QStringLiteral("DatabaseProvider::%1").arg(QLatin1String(operation))};
        request_pipeline::postAndRead<Record>({QUrl(url), body, limits, trace, key, echoAnswer}, context, done, failed);
    });
}

QString DatabaseProvider::dbHost()
{
    // Every envelope, probes included, carries this composed host string.
    return QString::fromUtf8(backend_config::kDbHost) + QStringLiteral(",50243");
}

void DatabaseProvider::conecctionIntent(QObject* context, std::function<void(bool)> done) const
{
    // An empty action with no parameters makes the probe.
    QByteArray body = QByteArray::fromStdString(request_pipeline::envelope(utf8(dbHost()), "", {}));
    // The probe alone gets an overall deadline, timeouts_.probe, so a primary that stalls still
    // yields to the fallback in bounded time.
    const HttpPost::Limits limits = request_pipeline::limits(timeouts_, timeouts_.probe);
    HttpPost::send(context, QUrl(primaryUrl_), std::move(body), limits,
                   [context, done = std::move(done)](HttpAnswer answer) {
                       // A transport failure or any status other than 200 counts as the primary
                       // being down, so the fallback is chosen.
                       if (!answer.error.isEmpty() || answer.status != 200)
                           return done(false);
                       // An empty body succeeds at once; otherwise the body is decoded on the
                       // reading thread and succeeds only if its text is empty.
                       request_pipeline::readProbe(std::move(answer), context, done);
                   });
}

void DatabaseProvider::revisaRuta(QObject* context, std::function<void(QString)> done) const
{
    conecctionIntent(context,
                     [primary = primaryUrl_, fallback = fallbackUrl_, done = std::move(done)](bool primaryAnswers) {
                         // The fallback is returned without being probed; a failure there surfaces
                         // from the real request.
                         done(primaryAnswers ? primary : fallback);
                     });
}

void DatabaseProvider::getSucursales(QObject* context, Done<sucursales> done, Failed failed)
{
    request("getSucursales", "comboSucursales", {}, true, "sucursales", context, std::move(done), std::move(failed));
}

void DatabaseProvider::getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed)
{
    request("getVendedores", "comboVendedoresSucursales", {{"sucursales", utf8(sucursales)}}, true, "vendedores",
            context, std::move(done), std::move(failed));
}

void DatabaseProvider::getClientes(const QString& sucursales, const QString& valor, QObject* context,
                                   Done<clientes> done, Failed failed)
{
    request("getClientes", "consultaClientesSucursales", {{"sucursales", utf8(sucursales)}, {"valor", utf8(valor)}},
            true, "clientes", context, std::move(done), std::move(failed));
}

void DatabaseProvider::getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                                  const QString& inicio, const QString& termino, QObject* context, Done<datos> done,
                                  Failed failed)
{
    // The records come from the array under "ventas", not under a key named after the action.
    request("getTalvoro", "consultaVentasX",
            {{"sucursales", utf8(sucursales)},
             {"vendedores", utf8(vendedores)},
             {"clientes", utf8(clientes)},
             {"inicio", utf8(inicio)},
             {"termino", utf8(termino)}},
            true, "ventas", context, std::move(done), std::move(failed));
}

void DatabaseProvider::getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                                       const QString& inicio, const QString& termino, QObject* context,
                                       Done<datosGraficas> done, Failed failed)
{
    // The chart series is long; its text is not echoed.
    request("getDatosGrafica", "graficas",
            {{"sucursales", utf8(sucursales)},
             {"vendedores", utf8(vendedores)},
             {"tipo", utf8(tipo)},
             {"inicio", utf8(inicio)},
             {"termino", utf8(termino)}},
            false, "datos_grafica", context, std::move(done), std::move(failed));
}
