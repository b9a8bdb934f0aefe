#include "database_connect.h"

#include "answer_decoding.h"
#include "backend/backend_config.h"
#include "http_post.h"
#include "record_reading.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <new>
#include <string>

namespace {

void writeToConsole(std::string_view answer)
{
    std::string escaped;
    const std::string_view text = answer_decoding::forConsole(answer, escaped);
    if (!text.empty()) // an empty view may hold no pointer at all, which fwrite may not take
        std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Answers are decoded, echoed and read on one worker thread of their own, never on the
// user-interface thread. One thread reads them one after the other in the order they
// arrived, so their completions keep that order and the newest answer still wins.
QThreadPool& answerReaders()
{
    struct Readers : QThreadPool {
        Readers() { setMaxThreadCount(1); }
    };
    static Readers pool;
    return pool;
}

// Runs job on the reading thread, then completion with its result on the context's thread,
// unless the context went first: its watcher goes with it, and the job sees the cancellation.
template <class Result>
void onReadingThread(QObject* context, std::function<Result(const QPromise<Result>&)> job,
                     std::function<void(Result)> completion)
{
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, completion = std::move(completion)] {
        watcher->deleteLater();
        QFuture<Result> future = watcher->future();
        if (!future.isCanceled() && future.resultCount() > 0)
            completion(future.takeResult());
    });
    QFuture<Result> future = QtConcurrent::run(&answerReaders(), [job = std::move(job)](QPromise<Result>& promise) {
        Result result = job(promise);
        if (!promise.isCanceled())
            promise.addResult(std::move(result));
    });
    QObject::connect(watcher, &QObject::destroyed, [future]() mutable { future.cancel(); });
    watcher->setFuture(future);
}

// The answer's text: its compression undone, its bytes decoded by its charset.
std::string_view answerText(HttpAnswer& answer, std::string& converted)
{
    return answer_decoding::answerText(answer.body, answer.contentType, answer.contentEncoding,
                                       HttpPost::kMaxAnswerBytes, converted);
}

// One answer read, or why it could not be: a sentence for the user and the detail for the console.
template <class Record>
struct Reading {
    QList<Record> records;
    QString error;
    QString detail;
};

// On the reading thread: the text, its echo, then the records.
template <class Record>
Reading<Record> readAnswer(HttpAnswer& answer, const char* key, bool echoAnswer, const std::function<bool()>& canceled)
{
    Reading<Record> reading;
    try {
        std::string converted;
        const std::string_view text = answerText(answer, converted);
        if (echoAnswer)
            writeToConsole(text);
        if (auto records = record_reading::fromText<Record>(text, key, canceled))
            reading.records = std::move(*records);
    } catch (const AnswerError& error) {
        reading.error = QString::fromUtf8(error.what());
        reading.detail = QString::fromUtf8(error.detail());
    } catch (const std::bad_alloc&) {
        reading.error = QStringLiteral("No hay memoria suficiente para leer la respuesta del servidor.");
        reading.detail = QStringLiteral("std::bad_alloc");
    } catch (const std::exception& error) {
        reading.error = QStringLiteral("No se pudo leer la respuesta del servidor.");
        reading.detail = QString::fromUtf8(error.what());
    }
    return reading;
}

QStringList withDetail(const QString& detail, const QStringList& trace)
{
    return detail.isEmpty() ? trace : QStringList{detail} + trace;
}

// Every request's waits; the probe's whole answer has a deadline besides.
HttpPost::Limits requestLimits(const BackendTimeouts& t, std::chrono::milliseconds deadline = {})
{
    return {t.silence, deadline, t.minimumBytes, t.paceWindow};
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

DatabaseProvider::DatabaseProvider()
    : DatabaseProvider(QString::fromUtf8(backend_config::kPrimaryOrigin),
                       QString::fromUtf8(backend_config::kFallbackOrigin))
{
}

DatabaseProvider::DatabaseProvider(QString primaryOrigin, QString fallbackOrigin, BackendTimeouts timeouts)
    : primaryUrl_(primaryOrigin + QStringLiteral("/phpapi/talvoro.php")),
      fallbackUrl_(fallbackOrigin + QStringLiteral("/talvoro.php")),
      timeouts_(timeouts)
{
}

// Probe, post, check, then read the answer: the steps every operation shares.
template <class Record>
void DatabaseProvider::request(const char* operation, const char* action,
                               std::initializer_list<std::pair<const char*, std::string>> parameters,
                               bool echoAnswer, const char* key, QObject* context, Done<Record> done,
                               Failed failed) const
{
    QByteArray body = QByteArray::fromStdString(answer_decoding::envelope(utf8(dbHost()), action, parameters));
    revisaRuta(context, [=, limits = requestLimits(timeouts_), body = std::move(body)](const QString& url) {
        const QStringList trace{QStringLiteral("POST %1 (\"%2\")").arg(url, QLatin1String(action)),
                                QStringLiteral("DatabaseProvider::%1").arg(QLatin1String(operation))};
        HttpPost::send(context, QUrl(url), body, limits, [=](HttpAnswer answer) {
            if (!answer.error.isEmpty())
                return failed({answer.error, withDetail(answer.detail, trace)});
            if (answer.status != 200)
                return failed({QStringLiteral("Error de conexión"),
                               QStringList{QStringLiteral("HTTP %1").arg(answer.status)} + trace});
            auto job = [answer = std::move(answer), key, echoAnswer](const QPromise<Reading<Record>>& promise) mutable {
                return readAnswer<Record>(answer, key, echoAnswer, [&promise] { return promise.isCanceled(); });
            };
            onReadingThread<Reading<Record>>(context, std::move(job), [=](Reading<Record> reading) {
                if (!reading.error.isEmpty())
                    return failed({reading.error, withDetail(reading.detail, trace)});
                done(std::move(reading.records));
            });
        });
    });
}

QString DatabaseProvider::dbHost()
{
    return QString::fromUtf8(backend_config::kDbHost) + QStringLiteral(",50243");
}

void DatabaseProvider::conecctionIntent(QObject* context, std::function<void(bool)> done) const
{
    QByteArray body = QByteArray::fromStdString(answer_decoding::envelope(utf8(dbHost()), "", {}));
    const HttpPost::Limits limits = requestLimits(timeouts_, timeouts_.probe);
    HttpPost::send(context, QUrl(primaryUrl_), std::move(body), limits, [context, done = std::move(done)](HttpAnswer answer) {
        if (!answer.error.isEmpty() || answer.status != 200)
            return done(false);
        if (answer.body.isEmpty()) {
            writeToConsole({});
            return done(true);
        }
        // Compressed, even an empty text has bytes: the reading thread decides, and echoes.
        auto job = [answer = std::move(answer)](const QPromise<bool>&) mutable {
            std::string converted;
            try {
                const std::string_view text = answerText(answer, converted);
                writeToConsole(text);
                return text.empty();
            } catch (const std::exception&) {
                return false; // a probe that cannot be read has failed; nothing is reported
            }
        };
        onReadingThread<bool>(context, std::move(job), done);
    });
}

void DatabaseProvider::revisaRuta(QObject* context, std::function<void(QString)> done) const
{
    conecctionIntent(context, [primary = primaryUrl_, fallback = fallbackUrl_, done = std::move(done)](bool primaryAnswers) {
        done(primaryAnswers ? primary : fallback);
    });
}

void DatabaseProvider::getSucursales(QObject* context, Done<sucursales> done, Failed failed)
{
    request("getSucursales", "comboSucursales", {}, true, "sucursales", context, std::move(done),
            std::move(failed));
}

void DatabaseProvider::getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done,
                                     Failed failed)
{
    request("getVendedores", "comboVendedoresSucursales", {{"sucursales", utf8(sucursales)}}, true,
            "vendedores", context, std::move(done), std::move(failed));
}

void DatabaseProvider::getClientes(const QString& sucursales, const QString& valor, QObject* context,
                                   Done<clientes> done, Failed failed)
{
    request("getClientes", "consultaClientesSucursales", {{"sucursales", utf8(sucursales)}, {"valor", utf8(valor)}},
            true, "clientes", context, std::move(done), std::move(failed));
}

void DatabaseProvider::getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                                  const QString& inicio, const QString& termino, QObject* context,
                                  Done<datos> done, Failed failed)
{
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
