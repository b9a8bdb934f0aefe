// The backend operations against real HTTPS servers on loopback: the demo
// backend for the five actions, and a scripted endpoint for the probe,
// statuses, charsets and malformed answers.
#include "backend/database_connect.h"
#include "backend/http_post.h"
#include "backend/trusted_authorities.h"
#include "support/captured_output.h"
#include "support/demo_server.h"
#include "support/raw_https_peer.h"
#include "support/screen_fixtures.h"
#include "support/scripted_endpoint.h"

#include <httplib.h>

#include <QFile>
#include <QFutureWatcher>
#include <QTcpServer>
#include <QTest>

#include <atomic>

// Registers the raw peer's piece type so lists of pieces can form a data column in
// malformedAnswersSaySo.
Q_DECLARE_METATYPE(RawHttpsPeer::Piece)

namespace {

// The provider first sends a probe to the primary path, then sends each request to whichever path
// the probe chose. An empty 200 keeps the primary; anything else means the fallback.
const QString kPrimaryPath = QStringLiteral("/phpapi/talvoro.php");
const QString kFallbackPath = QStringLiteral("/talvoro.php");
// Content type of the scripted JSON answers, and also the one the requests are expected to carry.
const QByteArray kJson = "application/json; charset=utf-8";

// What one operation ended with: either the records or the failure is set. completions counts
// every callback, so a test can tell a single completion from a double one or none.
template <class Record> struct Outcome {
    std::optional<QList<Record>> records;
    std::optional<BackendFailure> failure;
    int completions = 0;
};

// Runs one operation to its completion on this thread's event loop.
template <class Record, class Operation> Outcome<Record> run(Operation operation)
{
    Outcome<Record> outcome;
    QObject context;
    // The callbacks capture outcome by reference and the provider gets context as its receiver.
    // Both live until run returns, which the wait below holds off until a completion or 20 s.
    operation(
        &context,
        [&](QList<Record> records) {
            outcome.records = std::move(records);
            ++outcome.completions;
        },
        [&](const BackendFailure& failure) {
            outcome.failure = failure;
            ++outcome.completions;
        });
    // On timeout only a warning is printed, and the outcome comes back with neither records nor
    // failure, so the caller's own checks fail.
    if (!QTest::qWaitFor([&] { return outcome.completions > 0; }, 20000))
        qWarning("operation did not complete");
    QTest::qWait(0); // a second completion would show here
    return outcome;
}

// Branches are the simplest operation with a known answer shape, so most endpoint tests go through
// it.
Outcome<sucursales> runSucursales(DatabaseProvider& provider)
{
    return run<sucursales>([&](QObject* c, auto done, auto failed) { provider.getSucursales(c, done, failed); });
}

QString failureText(const Outcome<sucursales>& outcome)
{
    // Text for QVERIFY2 messages: the failure's text, or a marker when the outcome holds none.
    return outcome.failure ? outcome.failure->text : QStringLiteral("<no failure>");
}

// A one-record answer of 63 bytes, the body most scripted endpoints send; several tests count on
// its size.
const QByteArray kOneBranch = R"({"sucursales":[{"sucursal":"01","nombre_sucursal":"Primaria"}]})";

// The probe's JSON carries an empty action, as requestsOnTheWire shows; handlers use this to
// answer it apart from real requests.
bool isProbe(const httplib::Request& request)
{
    return request.body.find(R"("action":"")") != std::string::npos;
}

// Builds a clientes answer of count records numbered from 1, each about 66 bytes while the number
// is one digit, so large counts make long answers for the timing tests.
std::string clientsAnswer(int count)
{
    std::string json = R"({"clientes":[)";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + std::string(R"({"cliente":)") + std::to_string(i + 1)
            + R"(,"nombre_cliente":"CLIENTE )" + std::to_string(i + 1) + R"(","nombre_comercial":null})";
    return json + "]}";
}

// Sends body in pieces of the given size, a pause before each.
void drip(httplib::Response& response, std::string body, std::size_t piece, std::chrono::milliseconds pause)
{
    // httplib calls the provider again with offset set to the bytes already sent, and body is
    // copied into the lambda so it outlives drip. kOneBranch's 63 bytes in pieces of 6 make 11
    // writes, the last of 3 bytes, each after a 150 ms pause: about 1.65 s in all.
    response.set_chunked_content_provider(
        "application/json; charset=utf-8", [=](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            // The final call reaches done without a pause, while each write waits its pause first,
            // so no gap between bytes is much longer than one pause.
            std::this_thread::sleep_for(pause);
            return sink.write(body.data() + offset, std::min(piece, body.size() - offset));
        });
}

} // namespace

class DatabaseProviderTest : public QObject {
    Q_OBJECT
private slots:
    // The demo backend starts once for the whole test case. setExtra adds the demo authority,
    // which the scripted endpoint and raw peers also rely on, since they serve the demo
    // certificate files.
    void initTestCase()
    {
        QVERIFY2(demo_.start(), "the demo backend did not start");
        trusted_authorities::setExtra(demoAuthority());
    }

    // Runs after each test function and each data row. It clears the scripted handlers and
    // recorded requests, restores the authority some tests remove, and resets the waits so one
    // row's short timeouts do not reach the next.
    void cleanup()
    {
        scripted_.clear();
        trusted_authorities::setExtra(demoAuthority());
        provider_.reset();
        timeouts_ = {};
    }

    // --- the demo backend ---

    void demoAnswersAllFiveActions()
    {
        // Both origins point at the demo backend, the fallback by its numeric address, so
        // whichever path the probe picks, all five actions must answer.
        useOrigins(demo_.origin(), demo_.origin(QStringLiteral("127.0.0.1")));

        const auto branches = runSucursales(*provider_);
        QVERIFY2(branches.records, qPrintable(failureText(branches)));
        QVERIFY(branches.records->size() >= 2);
        QStringList codes;
        for (const auto& b : *branches.records)
            codes << b.sucursal.value().trimmed();
        // Branch filters are codes joined by '|', the same form requestsOnTheWire sends as
        // "01|04".
        const QString all = codes.join(u'|');

        const auto people = run<vendedores>(
            [&](QObject* c, auto done, auto failed) { provider_->getVendedores(codes.first(), c, done, failed); });
        QVERIFY(people.records && !people.records->isEmpty());
        QVERIFY(people.records->first().seleccionado && people.records->first().visible);

        const auto clients = run<clientes>([&](QObject* c, auto done, auto failed) {
            provider_->getClientes(all, QStringLiteral("%a%"), c, done, failed);
        });
        QVERIFY(clients.records && !clients.records->isEmpty());
        QVERIFY(clients.records->first().cliente.has_value());

        const auto summary = run<datos>([&](QObject* c, auto done, auto failed) {
            provider_->getTalvoro(all, QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("20240101"),
                                  QStringLiteral("20241231"), c, done, failed);
        });
        QVERIFY(summary.records);
        // The first summary record is the orders one. Its app and traditional values must add up
        // to its total exactly, and its concept names the chart series asked for below.
        QVERIFY(summary.records->size() >= 7);
        const datos& orders = summary.records->first();
        QVERIFY(*orders.valor_app > 0 && *orders.valor_tradicional > 0);
        QCOMPARE(*orders.valor_total, *orders.valor_app + *orders.valor_tradicional);

        // Sunday 31 Dec 2023 to Saturday 23 Mar 2024 is 84 days, twelve whole weeks, so twelve
        // records are expected, each starting on a Sunday.
        const auto weeks = run<datosGraficas>([&](QObject* c, auto done, auto failed) {
            provider_->getDatosGrafica(all, QStringLiteral("%"), orders.concepto.value().trimmed(),
                                       QStringLiteral("20231231"), QStringLiteral("20240323"), c, done, failed);
        });
        QVERIFY(weeks.records);
        QCOMPARE(weeks.records->size(), 12);
        QCOMPARE(weeks.records->first().cFecha_Inicio.value(), QStringLiteral("31 dic 2023"));
        QCOMPARE(weeks.records->last().cFecha_Termino.value(), QStringLiteral("23 mar 2024"));
        for (const auto& week : *weeks.records)
            QCOMPARE(week.fecha_inicio->date().dayOfWeek(), 7); // Sunday
    }

    void demoFiltersNarrowTheSummary()
    {
        useOrigins(demo_.origin(), demo_.origin());
        // Returns -1 when the request failed, so the checks below fail instead of comparing a
        // missing total.
        const auto total = [&](const QString& clients) {
            const auto outcome = run<datos>([&](QObject* c, auto done, auto failed) {
                provider_->getTalvoro(QStringLiteral("%"), QStringLiteral("%"), clients, QStringLiteral("20240101"),
                                      QStringLiteral("20240630"), c, done, failed);
            });
            return outcome.records ? *outcome.records->first().valor_total : -1.0;
        };
        // "%" matches every client, so the three-client filter must give a smaller, non-negative
        // total.
        const double all = total(QStringLiteral("%"));
        const double some = total(QStringLiteral("1|2|3"));
        QVERIFY(all > 0);
        QVERIFY(some >= 0 && some < all);
        QCOMPARE(total(QStringLiteral("1' OR '1'='1")), 0.0); // a hostile filter matches nothing
    }

    // --- the probe and the endpoint choice ---

    void probeChoosesEndpoint_data()
    {
        // Only a 200 whose body has zero bytes keeps the primary path. A single space or line
        // break already counts as text, and any other status sends the requests to the fallback.
        QTest::addColumn<int>("probeStatus");
        QTest::addColumn<QByteArray>("probeBody");
        QTest::addColumn<QString>("chosenPath");
        QTest::newRow("200 empty") << 200 << QByteArray() << kPrimaryPath;
        QTest::newRow("200 blank") << 200 << QByteArray(" ") << kFallbackPath;
        QTest::newRow("200 line break") << 200 << QByteArray("\n") << kFallbackPath;
        QTest::newRow("200 text") << 200 << QByteArray("ok") << kFallbackPath;
        QTest::newRow("500 empty") << 500 << QByteArray() << kFallbackPath;
    }
    void probeChoosesEndpoint()
    {
        QFETCH(int, probeStatus);
        QFETCH(QByteArray, probeBody);
        QFETCH(QString, chosenPath);
        // One handler tells the probe from the real request. The probe gets the row's status and
        // body, and the request always gets the one branch, so the outcome succeeds on either
        // path.
        scripted_.handle(kPrimaryPath, [=](const httplib::Request& request, httplib::Response& response) {
            const bool probe = request.body.find(R"("action":"")") != std::string::npos;
            response.status = probe ? probeStatus : 200;
            response.set_content(probe ? probeBody.toStdString() : kOneBranch.toStdString(), kJson.toStdString());
        });
        scripted_.answer(kFallbackPath, 200, kJson, kOneBranch);
        useOrigins(scripted_.origin(), scripted_.origin());

        const auto outcome = runSucursales(*provider_);
        QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
        QCOMPARE(outcome.records->size(), 1);
        // Exactly two requests arrive: the probe, always to the primary path, then the branches
        // request to the path the probe chose.
        const auto received = scripted_.received();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].path, kPrimaryPath);
        QCOMPARE(received[1].path, chosenPath);
    }

    // Loopback port 1 refuses the connection, as the refused row in failuresSpeakSpanish relies
    // on. The provider must take the fallback and report one success with no failure beside it.
    void unreachablePrimaryFallsBackSilently()
    {
        scripted_.answer(kFallbackPath, 200, kJson, kOneBranch);
        useOrigins(QStringLiteral("https://127.0.0.1:1"), scripted_.origin());
        const auto outcome = runSucursales(*provider_);
        QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
        QCOMPARE(outcome.completions, 1);
    }

    void requestsOnTheWire()
    {
        // An empty 200 for both probe and request keeps everything on the primary path. The
        // request's empty answer fails, but only what went over the wire is checked here.
        scripted_.answer(kPrimaryPath, 200, kJson, {});
        useOrigins(scripted_.origin(), scripted_.origin());
        run<clientes>([&](QObject* c, auto done, auto failed) {
            provider_->getClientes(QStringLiteral("01|04"), QStringLiteral("%Peña%"), c, done, failed);
        });
        const auto received = scripted_.received();
        QCOMPARE(received.size(), 2);
        // The probe carries the same db_host as every request and an empty action. The real
        // request keeps those first and adds its action and arguments after them, with "ñ" sent as
        // its UTF-8 bytes.
        QCOMPARE(received[0].body, QByteArray(R"({"db_host":"localhost,50243","action":""})"));
        QCOMPARE(received[0].contentType, kJson);
        QCOMPARE(received[1].body,
                 QByteArray(R"({"db_host":"localhost,50243","action":"consultaClientesSucursales",)"
                            R"("sucursales":"01|04","valor":"%Peña%"})"));
        QCOMPARE(received[1].contentType, kJson);
        QVERIFY2(received[0].remotePort != received[1].remotePort, "each request opens a connection of its own");
    }

    // --- the answer ---

    void answerFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the failure's text, or its start

        // Any status other than 200 reads as a connection error, even with a valid body. expected
        // is matched as a prefix, so a failure's text may carry more after it.
        QTest::newRow("404") << 404 << kJson << kOneBranch << QStringLiteral("Error de conexión");
        QTest::newRow("500") << 500 << kJson << QByteArray() << QStringLiteral("Error de conexión");
        QTest::newRow("redirect not followed") << 302 << kJson << QByteArray() << QStringLiteral("Error de conexión");
        QTest::newRow("not json") << 200 << kJson << QByteArray("<html>")
                                  << QStringLiteral("La respuesta no es JSON válido");
        QTest::newRow("cut json") << 200 << kJson << kOneBranch.left(30)
                                  << QStringLiteral("La respuesta no es JSON válido");
        // The header promises utf-8, but a lone byte in the branch name breaks it; this must be
        // reported as bad UTF-8, not as bad JSON.
        QTest::newRow("bad utf-8") << 200 << kJson
                                   << QByteArray(R"({"sucursales":[{"sucursal":"M)"
                                                 "\xe9"
                                                 R"(rida"}]})")
                                   << QStringLiteral("La respuesta no es UTF-8 válido");
        // A well-formed answer with a number where text is due names the list, the element's index
        // and the field.
        QTest::newRow("wrong type") << 200 << kJson << QByteArray(R"({"sucursales":[{"sucursal":1}]})")
                                    << QStringLiteral("\"sucursales\", elemento 0: \"sucursal\" debe ser un texto");
        QTest::newRow("no answer key") << 200 << kJson << QByteArray("{}")
                                       << QStringLiteral("La respuesta no contiene \"sucursales\"");
    }
    void answerFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        scripted_.answer(kFallbackPath, status, contentType, body);
        // A 500 for the probe sends the branches request to the fallback path, where the row's
        // answer waits.
        scripted_.answer(kPrimaryPath, 500, kJson, {});
        // For the redirect row, the fallback's answer becomes a 302 to the primary path. The
        // provider must report the 302 itself as a connection error.
        if (status == 302)
            scripted_.handle(kFallbackPath, [](const httplib::Request&, httplib::Response& response) {
                response.set_redirect("/phpapi/talvoro.php", 302);
            });
        useOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales(*provider_);
        QCOMPARE(outcome.completions, 1);
        QVERIFY2(failureText(outcome).startsWith(expected), qPrintable(failureText(outcome)));
        // Each failure carries a trace for the console besides the text the user reads.
        QVERIFY(!outcome.failure->trace.isEmpty());
    }

    void answerWithoutCharsetIsLatin1()
    {
        // The probe handler sets no content, so the probe gets an empty answer and the primary
        // path stays chosen. The request gets "Mérida" as UTF-8 bytes under a type with no
        // charset.
        scripted_.answer(kPrimaryPath, 200, "application/json", "");
        scripted_.handle(kPrimaryPath, [](const httplib::Request& request, httplib::Response& response) {
            if (request.body.find(R"("action":"")") == std::string::npos)
                response.set_content(R"({"sucursales":[{"nombre_sucursal":"Mérida"}]})", "application/json");
        });
        useOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales(*provider_);
        QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
        // Read as Latin-1, the two UTF-8 bytes of é become two characters, Ã and ©, so the name
        // arrives altered instead of failing.
        QCOMPARE(outcome.records->first().nombre_sucursal.value(), QStringLiteral("MÃ©rida"));
    }

    void brokenTransfersFail_data()
    {
        QTest::addColumn<qint64>("announced"); // Content-Length, or -1 for a chunked answer
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("expected");
        const QString tooLarge = QStringLiteral("La respuesta del servidor supera el límite de 64 MiB");
        // One byte over kMaxAnswerBytes must fail with the size text, whether the length is
        // announced up front or only found while reading chunks.
        QTest::newRow("huge body") << HttpPost::kMaxAnswerBytes + 1 << HttpPost::kMaxAnswerBytes + 1 << tooLarge;
        QTest::newRow("huge chunked body") << qint64(-1) << HttpPost::kMaxAnswerBytes + 1 << tooLarge;
        // A transfer that announces 1000 bytes and stops after 100 fails too. Its text is not
        // fixed here; it only must not be the generic connection error.
        QTest::newRow("cut transfer") << qint64(1000) << qint64(100) << QString();
    }
    void brokenTransfersFail()
    {
        QFETCH(qint64, announced);
        QFETCH(qint64, sent);
        QFETCH(QString, expected);
        scripted_.answer(kPrimaryPath, 500, kJson, {});
        scripted_.handle(kFallbackPath, [=](const httplib::Request&, httplib::Response& response) {
            const auto chunk = [=](std::size_t offset, httplib::DataSink& sink) {
                // Once sent bytes are out, an announced length makes returning false end the
                // connection short of it. A chunked answer instead ends properly, having just gone
                // over the limit.
                if (qint64(offset) >= sent) {
                    if (announced >= 0)
                        return false; // short of the announced length: the connection closes
                    sink.done();
                    return true;
                }
                // Writes spaces in pieces of at most 64 KiB; the sent - offset bound makes the
                // last piece stop exactly at sent.
                const std::string bytes(std::min<std::size_t>(65536, sent - offset), ' ');
                return sink.write(bytes.data(), bytes.size());
            };
            if (announced < 0)
                response.set_chunked_content_provider(
                    kJson.toStdString(),
                    [=](std::size_t offset, httplib::DataSink& sink) { return chunk(offset, sink); });
            else
                response.set_content_provider(
                    std::size_t(announced), kJson.toStdString(),
                    [=](std::size_t offset, std::size_t, httplib::DataSink& sink) { return chunk(offset, sink); });
        });
        useOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales(*provider_);
        QCOMPARE(outcome.completions, 1);
        QVERIFY(outcome.failure);
        if (!expected.isEmpty())
            QCOMPARE(outcome.failure->text, expected);
        QVERIFY(outcome.failure->text != QStringLiteral("Error de conexión"));
    }

    void untrustedCertificateFails()
    {
        scripted_.answer(kPrimaryPath, 200, kJson, {});
        scripted_.answer(kFallbackPath, 200, kJson, kOneBranch);
        // With no extra authority the demo certificate is not trusted, so the handshake fails
        // before any request reaches a handler.
        trusted_authorities::setExtra({});
        useOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales(*provider_);
        QVERIFY(outcome.failure);
        QVERIFY2(!outcome.failure->text.isEmpty(), "the client's own error text");
        QVERIFY(scripted_.received().isEmpty()); // no request got past the handshake
    }

    // --- waiting: the probe's deadline and every request's silence ---

    void waitsAreBounded_data()
    {
        QTest::addColumn<QString>("probe");   // how the primary endpoint treats the probe
        QTest::addColumn<QString>("request"); // how the chosen endpoint treats the request
        QTest::addColumn<int>("probeMs");
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<QString>("expected"); // the path that answered, or the failure's text
        const QString late = QStringLiteral("El servidor no respondió a tiempo.");
        // A probe that never answers is abandoned at its 300 ms deadline, and the fallback serves
        // the request.
        QTest::newRow("probe never answered") << "hang"
                                              << "answer" << 300 << 5000 << kFallbackPath;
        // The late probe is the good empty 200, but at 900 ms it comes past the 300 ms deadline,
        // so the fallback is used all the same.
        QTest::newRow("empty probe after the deadline") << "late"
                                                        << "answer" << 300 << 5000 << kFallbackPath;
        // "no tls" points at a plain TCP listener that accepts and stays mute, so the TLS
        // handshake itself stalls.
        QTest::newRow("probe peer without TLS") << "no tls"
                                                << "answer" << 300 << 5000 << kFallbackPath;
        // Once the request is sent, 500 ms without a byte ends it with the late text; the trace's
        // first line must name that 500.
        QTest::newRow("request never answered") << "fail"
                                                << "hang" << 300 << 500 << late;
        QTest::newRow("request peer without TLS") << "fail"
                                                  << "no tls" << 300 << 500 << late;
        // A drip sends bytes every 150 ms, under the 500 ms silence, so the answer completes
        // although its total time is longer than the silence.
        QTest::newRow("slow answer that keeps coming") << "fail"
                                                       << "drip" << 300 << 500 << kFallbackPath;
    }
    void waitsAreBounded()
    {
        QFETCH(QString, probe);
        QFETCH(QString, request);
        QFETCH(int, probeMs);
        QFETCH(int, silenceMs);
        QFETCH(QString, expected);
        useTimeouts({std::chrono::milliseconds(probeMs), std::chrono::milliseconds(silenceMs)});
        // silentPeer has to live until the operation ends, since both "no tls" rows route a
        // connection to it.
        QTcpServer silentPeer; // accepts connections and never says a word
        QVERIFY(silentPeer.listen(QHostAddress::LocalHost));
        const QString silentOrigin = QStringLiteral("https://127.0.0.1:%1").arg(silentPeer.serverPort());

        if (probe == QLatin1String("hang"))
            scripted_.hang(kPrimaryPath);
        else if (probe == QLatin1String("late"))
            scripted_.handle(kPrimaryPath, [](const httplib::Request&, httplib::Response& response) {
                std::this_thread::sleep_for(std::chrono::milliseconds(900)); // then the empty answer of a good probe
                response.status = 200;
            });
        else
            scripted_.answer(kPrimaryPath, 500, kJson, {});
        if (request == QLatin1String("hang"))
            scripted_.hang(kFallbackPath);
        else if (request == QLatin1String("drip")) // some 1.5 s in all, never 500 ms without a byte
            scripted_.handle(kFallbackPath, [](const httplib::Request&, httplib::Response& response) {
                drip(response, kOneBranch.toStdString(), 6, std::chrono::milliseconds(150));
            });
        else
            scripted_.answer(kFallbackPath, 200, kJson, kOneBranch);
        // Each "no tls" row swaps only its own endpoint for the silent peer; the other stays on
        // the scripted one.
        useOrigins(probe == QLatin1String("no tls") ? silentOrigin : scripted_.origin(),
                   request == QLatin1String("no tls") ? silentOrigin : scripted_.origin());

        const auto outcome = runSucursales(*provider_);
        QCOMPARE(outcome.completions, 1);
        // A leading '/' marks a path. The request must succeed, and the last received request must
        // have gone to that path.
        if (expected.startsWith(u'/')) {
            QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
            QCOMPARE(outcome.records->size(), 1);
            QCOMPARE(scripted_.received().last().path, expected);
        } else {
            QVERIFY(outcome.failure);
            QCOMPARE(outcome.failure->text, expected);
            QVERIFY2(outcome.failure->trace.first().contains(QString::number(silenceMs)),
                     qPrintable(outcome.failure->trace.join(u'|')));
        }
    }

    // An answer that keeps trickling is cut all the same, by its pace: here fewer than 1 KiB
    // in any 600 ms (30 s in the program), with 400 ms of silence allowed.
    void tricklingAnswersAreCut_data()
    {
        QTest::addColumn<int>("piece");   // bytes every 100 ms
        QTest::addColumn<int>("clients"); // in the answer
        QTest::addColumn<bool>("finishes");
        // At 100 ms per piece, a 600 ms window holds six pieces. 1 byte gives 6 bytes and 100
        // bytes gives 600, both under 1024 and cut; 500 bytes gives 3000 and passes. A piece comes
        // every 100 ms, so the 400 ms silence never ends these answers; the pace does.
        QTest::newRow("a byte at a time") << 1 << 1 << false;
        QTest::newRow("just under the pace") << 100 << 40 << false;
        QTest::newRow("above the pace") << 500 << 40 << true;
        // 6554 bytes every 100 ms is 65,540 bytes a second, about 64 KiB/s, and a 1000-record
        // answer must get through at that rate.
        QTest::newRow("a slow link, 64 KiB/s") << 6554 << 1000 << true;
    }
    void tricklingAnswersAreCut()
    {
        QFETCH(int, piece);
        QFETCH(int, clients);
        QFETCH(bool, finishes);
        using namespace std::chrono_literals;
        BackendTimeouts timeouts;
        timeouts.probe = 300ms;
        timeouts.silence = 400ms;
        timeouts.paceWindow = 600ms;
        useTimeouts(timeouts);
        scripted_.answer(kPrimaryPath, 500, kJson, {});
        scripted_.handle(kFallbackPath, [=](const httplib::Request&, httplib::Response& response) {
            drip(response, clientsAnswer(clients), std::size_t(piece), 100ms);
        });
        useOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = run<clientes>([&](QObject* c, auto done, auto failed) {
            provider_->getClientes(QStringLiteral("01"), QStringLiteral("%a%"), c, done, failed);
        });
        QCOMPARE(outcome.completions, 1);
        if (finishes) {
            QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
            QCOMPARE(outcome.records->size(), clients);
        } else {
            QVERIFY(outcome.failure);
            QCOMPARE(outcome.failure->text, QStringLiteral("El servidor no respondió a tiempo."));
            QVERIFY2(outcome.failure->trace.first().contains(QLatin1String("menos de 1024 bytes recibidos en 600 ms")),
                     qPrintable(outcome.failure->trace.join(u'|')));
        }
    }

    // --- what the user reads ---

    void failuresSpeakSpanish_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("detail"); // part of the library's own text, on the console
        // The fallback's empty 200 comes after the probe step and then fails to parse as JSON.
        QTest::newRow("empty 200") << "empty"
                                   << "La respuesta no es JSON válido."
                                   << "parse_error";
        // After the probe's 500 on the primary, the fallback at port 1 refuses the connection.
        QTest::newRow("connection refused") << "refused"
                                            << "El servidor rechazó la conexión."
                                            << "refused";
        QTest::newRow("untrusted certificate") << "untrusted"
                                               << "No se pudo establecer una conexión segura con el servidor."
                                               << "certificate";
        QTest::newRow("cut transfer") << "cut"
                                      << "El servidor cerró la conexión antes de terminar la respuesta."
                                      << "closed";
    }
    void failuresSpeakSpanish()
    {
        QFETCH(QString, cause);
        QFETCH(QString, expected);
        QFETCH(QString, detail);
        // The probe's 500 routes the request to the fallback, which each cause then alters.
        scripted_.answer(kPrimaryPath, 500, kJson, {});
        scripted_.answer(kFallbackPath, 200, kJson, {});
        if (cause == QLatin1String("cut"))
            scripted_.handle(kFallbackPath, [](const httplib::Request&, httplib::Response& response) {
                response.set_content_provider(
                    1000, kJson.toStdString(), [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        // The first call writes the 15 bytes of an opening list of branches. The
                        // next call, with offset 15, returns false, so the connection closes far
                        // short of the announced 1000.
                        return offset == 0 && sink.write("{\"sucursales\":[", 15); // then the connection closes
                    });
            });
        if (cause == QLatin1String("untrusted"))
            trusted_authorities::setExtra({});
        useOrigins(scripted_.origin(),
                   cause == QLatin1String("refused") ? QStringLiteral("https://127.0.0.1:1") : scripted_.origin());
        const auto outcome = runSucursales(*provider_);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->text, expected);
        QVERIFY2(outcome.failure->trace.first().contains(detail, Qt::CaseInsensitive),
                 qPrintable(outcome.failure->trace.join(u'|')));
    }

    // Answers no server library would send, each from a peer that keeps its connection open:
    // the user reads what went wrong, the console the detail.
    void malformedAnswersSaySo_data()
    {
        using namespace std::chrono_literals;
        QTest::addColumn<QList<RawHttpsPeer::Piece>>("pieces");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("detail");
        // status holds the status line and a content type but no length and no blank line, so each
        // row ends the header in its own way.
        const QByteArray status = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n";
        const QString invalid = QStringLiteral("La respuesta del servidor no es válida.");
        const QString late = QStringLiteral("El servidor no respondió a tiempo.");
        // A negative length, a length in words and a list of two lengths are each refused as
        // invalid, and the trace's first line quotes the offending header line exactly.
        QTest::newRow("negative length")
            << QList<RawHttpsPeer::Piece>{{0ms, status + "Content-Length: -1\r\n\r\n" + kOneBranch}} << invalid
            << "Content-Length: -1";
        QTest::newRow("length in words")
            << QList<RawHttpsPeer::Piece>{{0ms, status + "Content-Length: diez\r\n\r\n" + kOneBranch}} << invalid
            << "Content-Length: diez";
        QTest::newRow("two lengths")
            << QList<RawHttpsPeer::Piece>{{0ms, status + "Content-Length: 5, 9\r\n\r\n" + kOneBranch}} << invalid
            << "Content-Length: 5, 9";
        QByteArray manyFields = status;
        for (int i = 0; i < 150; ++i)
            manyFields += "X-Campo-" + QByteArray::number(i) + ": v\r\n";
        // Qt drops the fields past its hundredth, the length among them, and waits for the end.
        QTest::newRow("too many header fields")
            << QList<RawHttpsPeer::Piece>{{0ms,
                                           manyFields + "Content-Length: " + QByteArray::number(kOneBranch.size())
                                               + "\r\n\r\n" + kOneBranch}}
            << late << QStringLiteral("nada más recibido en 500 ms, tras %1 bytes").arg(kOneBranch.size());
        // A header value fed one 'x' every 100 ms never ends the header block. Bytes keep coming
        // within the silence limit, so the cut comes from the limit on complete headers, here also
        // 500 ms.
        QList<RawHttpsPeer::Piece> trickle = RawHttpsPeer::repeated("x", 100, 100ms);
        trickle.prepend({0ms, "HTTP/1.1 200 OK\r\nX-Lento: "});
        QTest::newRow("headers a byte at a time") << trickle << late << "sin encabezados completos en 500 ms";
        // The peer promises 1000 bytes, sends the 63 of kOneBranch and then keeps the connection
        // open in silence. The 500 ms silence limit ends it, and the trace counts the bytes
        // received.
        QTest::newRow("silence amid the body")
            << QList<RawHttpsPeer::Piece>{{0ms, status + "Content-Length: 1000\r\n\r\n" + kOneBranch}} << late
            << QStringLiteral("nada más recibido en 500 ms, tras %1 bytes").arg(kOneBranch.size());
    }
    void malformedAnswersSaySo()
    {
        QFETCH(QList<RawHttpsPeer::Piece>, pieces);
        QFETCH(QString, expected);
        QFETCH(QString, detail);
        using namespace std::chrono_literals;
        // 300 ms for the probe and 500 ms of silence, the figures the expected details quote.
        useTimeouts({300ms, 500ms});
        RawHttpsPeer peer(DEMO_CERT_FILE, DEMO_KEY_FILE);
        peer.play(pieces, true);
        // The primary at port 1 refuses the probe, so the request goes to the peer, where the
        // malformed answer is played.
        useOrigins(QStringLiteral("https://127.0.0.1:1"), peer.origin());
        const auto outcome = runSucursales(*provider_);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->text, expected);
        QCOMPARE(outcome.failure->trace.first(), detail);
    }

    // --- reading the answer off the user-interface thread ---

    void completionsKeepArrivalOrder()
    {
        // The first answer is long to read; the second is let go once the first has arrived
        // and is being read. Read side by side, the second would complete first.
        std::atomic<bool> letShortGo = false;
        const std::string longAnswer = clientsAnswer(150000);
        // The probe gets an empty answer, so the primary path serves both requests. The long
        // request is answered at once; the short one is held until letShortGo, which the test sets
        // after the long answer is being read.
        scripted_.handle(kPrimaryPath, [&](const httplib::Request& request, httplib::Response& response) {
            if (isProbe(request))
                return;
            if (request.body.find("%largo%") != std::string::npos)
                return response.set_content(longAnswer, kJson.toStdString());
            while (!letShortGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            response.set_content(clientsAnswer(1), kJson.toStdString());
        });
        useOrigins(scripted_.origin(), scripted_.origin());

        QObject context;
        QList<qsizetype> completed;
        // Both requests are issued before any waiting, on the same context, and completed records
        // each answer's record count in the order of completion.
        for (const QString& valor : {QStringLiteral("%largo%"), QStringLiteral("%corto%")})
            provider_->getClientes(
                QStringLiteral("01"), valor, &context, [&](QList<clientes> records) { completed << records.size(); },
                [&](const BackendFailure& failure) { QFAIL(qPrintable(failure.text)); });
        // An answer being read shows as a watcher on its context.
        QVERIFY(QTest::qWaitFor([&] { return !context.findChildren<QFutureWatcherBase*>().isEmpty(); }, 20000));
        // Only now is the short answer let go, while the long one is already being read.
        letShortGo = true;
        // A bound on a hang, not on speed: reading 150,000 records takes a while under the sanitizers.
        QVERIFY(QTest::qWaitFor([&] { return completed.size() == 2; }, 90000));
        // Arrival order wins: 150,000 first, then 1.
        QCOMPARE(completed, QList<qsizetype>({150000, 1}));
    }

    void answersAreEchoedBeforeCompletion_data()
    {
        QTest::addColumn<bool>("chart");
        QTest::newRow("branches, echoed") << false;
        QTest::newRow("chart series, not echoed") << true;
    }
    void answersAreEchoedBeforeCompletion()
    {
        QFETCH(bool, chart);
        // An empty series list is enough for the chart case: it still completes with records while
        // none of its text should reach the console.
        const QByteArray answer = chart ? QByteArray(R"({"datos_grafica":[]})") : kOneBranch;
        scripted_.answer(kPrimaryPath, 200, kJson, {});
        // Only non-probe requests get the answer; the probe's stays empty, so the primary path is
        // kept.
        scripted_.handle(kPrimaryPath, [=](const httplib::Request& request, httplib::Response& response) {
            if (!isProbe(request))
                response.set_content(answer.toStdString(), kJson.toStdString());
        });
        useOrigins(scripted_.origin(), scripted_.origin());
        // Standard output is captured from here on, so it holds both the probe's echo and the
        // answer's.
        CapturedOutput console(stdout);
        QByteArray echoed;
        if (chart) {
            const auto outcome = run<datosGraficas>([&](QObject* c, auto done, auto failed) {
                provider_->getDatosGrafica(QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("Ventas"),
                                           QStringLiteral("20240101"), QStringLiteral("20240201"), c, done, failed);
            });
            echoed = console.text();
            QVERIFY(outcome.records);
        } else {
            const auto outcome = runSucursales(*provider_);
            echoed = console.text();
            QVERIFY(outcome.records);
        }
        // The probe's empty text, then the answer's, each on a line.
        QCOMPARE(echoed, chart ? QByteArray("\n") : "\n" + answer + "\n");
    }

    void closedScreenGetsNoCompletion_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::newRow("closed while waiting") << false;
        QTest::newRow("closed while the answer is read") << true;
    }
    void closedScreenGetsNoCompletion()
    {
        QFETCH(bool, reading);
        // sent is atomic because the server thread sets it while the test thread polls it.
        std::atomic<bool> sent = false;
        const std::string longAnswer = clientsAnswer(300000);
        // When not reading, every request, probe included, waits 200 ms and answers empty, so the
        // context is deleted 50 ms in while the probe is pending. When reading, only the probe is
        // held 200 ms, and the request then streams 300,000 records.
        scripted_.handle(kPrimaryPath, [&](const httplib::Request& request, httplib::Response& response) {
            if (!reading || isProbe(request)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                response.status = 200;
                return;
            }
            response.set_content_provider(longAnswer.size(), kJson.toStdString(),
                                          [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              // Pieces are at most 64 KiB. sent turns true with
                                              // the piece that reaches the answer's end, so the
                                              // whole answer has gone out and the client is
                                              // reading it.
                                              const std::size_t n = std::min<std::size_t>(length, 65536);
                                              sent = offset + n >= longAnswer.size();
                                              return sink.write(longAnswer.data() + offset, n);
                                          });
        });
        useOrigins(scripted_.origin(), scripted_.origin());
        int completions = 0;
        // A bare heap QObject stands for a screen, so it can be deleted while the operation runs.
        auto* context = new QObject;
        provider_->getClientes(
            QStringLiteral("01"), QStringLiteral("%a%"), context, [&](QList<clientes>) { ++completions; },
            [&](const BackendFailure&) { ++completions; });
        if (reading)
            QVERIFY(QTest::qWaitFor([&] { return bool(sent); }, 20000));
        else
            QTest::qWait(50);
        // Deleting the context is the screen closing; from then on neither callback may run,
        // however the request or its reading ends.
        delete context;
        // 1.5 s gives the 300,000-record answer time to be read; 400 ms outlasts the 200 ms the
        // held probe takes.
        QTest::qWait(reading ? 1500 : 400);
        QCOMPARE(completions, 0);
    }

private:
    // The provider of the next requests: these origins, with the waits set last.
    void useOrigins(const QString& primary, const QString& fallback)
    {
        // A new provider is built each time with timeouts_ as they stand, so useTimeouts must come
        // before useOrigins to take effect.
        provider_ = std::make_unique<DatabaseProvider>(primary, fallback, timeouts_);
    }
    void useTimeouts(BackendTimeouts timeouts) { timeouts_ = timeouts; }

    // Rebuilt by useOrigins in each test and dropped in cleanup.
    std::unique_ptr<DatabaseProvider> provider_;
    // Value-initialized waits unless a test sets shorter ones; cleanup restores them.
    BackendTimeouts timeouts_;
    // Started once in initTestCase and shared by the demo tests.
    DemoServer demo_;
    // Serves with the demo certificate and key, so its connections succeed while the demo
    // authority is in the extra list.
    ScriptedEndpoint scripted_{DEMO_CERT_FILE, DEMO_KEY_FILE};
};

// Runs under a QCoreApplication with no GUI; the event loop still drives the network, the waits
// and the completions.
QTEST_GUILESS_MAIN(DatabaseProviderTest)
#include "tst_database_provider.moc"
