#include "database_connect.h"

#include "answer_decoding.h"
#include "backend/backend_config.h"
#include "http_post.h"

#include <cstdio>
#include <string>

namespace {

QString& primaryOrigin()
{
    static QString origin = QString::fromUtf8(backend_config::kPrimaryOrigin);
    return origin;
}

QString& fallbackOrigin()
{
    static QString origin = QString::fromUtf8(backend_config::kFallbackOrigin);
    return origin;
}

void writeToConsole(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

template <class Record>
QList<Record> readRecords(const ordered_json& answer, const char* key)
{
    if (!answer.is_object())
        throw AnswerError(std::string("La respuesta debe ser un objeto JSON, pero es ") + json_read::typeName(answer));
    const ordered_json* array = json_read::member(answer, key);
    if (!array)
        throw AnswerError(std::string("La respuesta no contiene \"") + key + "\"");
    if (!array->is_array())
        throw AnswerError(std::string("\"") + key + "\" debe ser un arreglo, pero es " + json_read::typeName(*array));
    QList<Record> records;
    records.reserve(qsizetype(array->size()));
    std::size_t index = 0;
    for (const ordered_json& element : *array) {
        const auto where = [&] { return std::string("\"") + key + "\", elemento " + std::to_string(index) + ": "; };
        if (!element.is_object())
            throw AnswerError(where() + "debe ser un objeto, pero es " + json_read::typeName(element));
        try {
            records.append(Record::fromJson(element));
        } catch (const ConversionError& error) {
            throw AnswerError(where() + error.what());
        }
        ++index;
    }
    return records;
}

using Parameters = std::initializer_list<std::pair<const char*, std::string>>;

// Probe, post, check, decode, parse: the steps every operation shares.
template <class Record>
void request(const char* operation, const char* action, Parameters parameters, bool echoAnswer,
             QList<Record> (*parse)(const ordered_json&), QObject* context,
             DatabaseProvider::Done<Record> done, DatabaseProvider::Failed failed)
{
    QByteArray body = QByteArray::fromStdString(
        answer_decoding::envelope(DatabaseProvider::dbHost().toStdString(), action, parameters));
    DatabaseProvider::revisaRuta(context, [=, body = std::move(body)](const QString& url) {
        const QStringList trace{QStringLiteral("POST %1 (\"%2\")").arg(url, QLatin1String(action)),
                                QStringLiteral("DatabaseProvider::%1").arg(QLatin1String(operation))};
        HttpPost::send(context, QUrl(url), body, [=](HttpAnswer answer) {
            if (!answer.error.isEmpty())
                return failed({answer.error, trace});
            if (answer.status != 200)
                return failed({QStringLiteral("Error de conexión"),
                               QStringList{QStringLiteral("HTTP %1").arg(answer.status)} + trace});
            QList<Record> records;
            try {
                const std::string text =
                    answer_decoding::decode(answer.body, answer_decoding::charsetOf(answer.contentType));
                if (echoAnswer)
                    writeToConsole(text);
                records = parse(answer_decoding::parseJson(text));
            } catch (const std::exception& error) {
                return failed({QString::fromUtf8(error.what()), trace});
            }
            done(std::move(records));
        });
    });
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

QString DatabaseProvider::primaryUrl()
{
    return primaryOrigin() + QStringLiteral("/phpapi/talvoro.php");
}

QString DatabaseProvider::fallbackUrl()
{
    return fallbackOrigin() + QStringLiteral("/talvoro.php");
}

QString DatabaseProvider::dbHost()
{
    return QString::fromUtf8(backend_config::kDbHost) + QStringLiteral(",50243");
}

void DatabaseProvider::setOrigins(const QString& primary, const QString& fallback)
{
    primaryOrigin() = primary.isEmpty() ? QString::fromUtf8(backend_config::kPrimaryOrigin) : primary;
    fallbackOrigin() = fallback.isEmpty() ? QString::fromUtf8(backend_config::kFallbackOrigin) : fallback;
}

void DatabaseProvider::conecctionIntent(QObject* context, std::function<void(bool)> done)
{
    QByteArray body = QByteArray::fromStdString(answer_decoding::envelope(utf8(dbHost()), "", {}));
    HttpPost::send(context, QUrl(primaryUrl()), std::move(body), [done = std::move(done)](HttpAnswer answer) {
        if (!answer.error.isEmpty() || answer.status != 200)
            return done(false);
        try {
            const std::string text = answer_decoding::decode(answer.body, answer_decoding::charsetOf(answer.contentType));
            writeToConsole(text);
            done(text.empty());
        } catch (const AnswerError&) {
            done(false);
        }
    });
}

void DatabaseProvider::revisaRuta(QObject* context, std::function<void(QString)> done)
{
    conecctionIntent(context, [done = std::move(done)](bool primaryAnswers) {
        done(primaryAnswers ? primaryUrl() : fallbackUrl());
    });
}

void DatabaseProvider::getSucursales(QObject* context, Done<sucursales> done, Failed failed)
{
    request("getSucursales", "comboSucursales", {}, true, &parseSucursales, context, std::move(done),
            std::move(failed));
}

void DatabaseProvider::getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done,
                                     Failed failed)
{
    request("getVendedores", "comboVendedoresSucursales", {{"sucursales", utf8(sucursales)}}, true,
            &parseVendedores, context, std::move(done), std::move(failed));
}

void DatabaseProvider::getClientes(const QString& sucursales, const QString& valor, QObject* context,
                                   Done<clientes> done, Failed failed)
{
    request("getClientes", "consultaClientesSucursales", {{"sucursales", utf8(sucursales)}, {"valor", utf8(valor)}},
            true, &parseClientes, context, std::move(done), std::move(failed));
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
            true, &parseTalvoro, context, std::move(done), std::move(failed));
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
            false, &parseDatosGrafica, context, std::move(done), std::move(failed));
}

QList<sucursales> DatabaseProvider::parseSucursales(const ordered_json& answer)
{
    return readRecords<sucursales>(answer, "sucursales");
}

QList<vendedores> DatabaseProvider::parseVendedores(const ordered_json& answer)
{
    return readRecords<vendedores>(answer, "vendedores");
}

QList<clientes> DatabaseProvider::parseClientes(const ordered_json& answer)
{
    return readRecords<clientes>(answer, "clientes");
}

QList<datos> DatabaseProvider::parseTalvoro(const ordered_json& answer)
{
    return readRecords<datos>(answer, "ventas");
}

QList<datosGraficas> DatabaseProvider::parseDatosGrafica(const ordered_json& answer)
{
    return readRecords<datosGraficas>(answer, "datos_grafica");
}
