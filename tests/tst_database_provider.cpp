// The backend operations against real HTTPS servers on loopback: the demo
// backend for the five actions, and a scripted endpoint for the probe,
// statuses, charsets and malformed answers.
#include "backend/database_connect.h"
#include "backend/http_post.h"
#include "support/demo_server.h"
#include "support/scripted_endpoint.h"

#include <httplib.h>

#include <QFile>
#include <QTest>

namespace {

const QString kPrimaryPath = QStringLiteral("/phpapi/talvoro.php");
const QString kFallbackPath = QStringLiteral("/talvoro.php");
const QByteArray kJson = "application/json; charset=utf-8";

template <class Record>
struct Outcome {
    std::optional<QList<Record>> records;
    std::optional<BackendFailure> failure;
    int completions = 0;
};

// Runs one operation to its completion on this thread's event loop.
template <class Record, class Operation>
Outcome<Record> run(Operation operation)
{
    Outcome<Record> outcome;
    QObject context;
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
    if (!QTest::qWaitFor([&] { return outcome.completions > 0; }, 20000))
        qWarning("operation did not complete");
    QTest::qWait(0); // a second completion would show here
    return outcome;
}

Outcome<sucursales> runSucursales()
{
    return run<sucursales>([](QObject* c, auto done, auto failed) { DatabaseProvider::getSucursales(c, done, failed); });
}

QString failureText(const Outcome<sucursales>& outcome)
{
    return outcome.failure ? outcome.failure->text : QStringLiteral("<no failure>");
}

QList<QSslCertificate> demoAuthority()
{
    QFile file(QStringLiteral(DEMO_CA_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

const QByteArray kOneBranch = R"({"sucursales":[{"sucursal":"01","nombre_sucursal":"Primaria"}]})";

} // namespace

class DatabaseProviderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(demo_.start(), "the demo backend did not start");
        HttpPost::setExtraAuthorities(demoAuthority());
    }

    void cleanup()
    {
        scripted_.clear();
        HttpPost::setExtraAuthorities(demoAuthority());
        DatabaseProvider::setOrigins({}, {});
    }

    // --- the demo backend ---

    void demoAnswersAllFiveActions()
    {
        DatabaseProvider::setOrigins(demo_.origin(), demo_.origin(QStringLiteral("127.0.0.1")));

        const auto branches = runSucursales();
        QVERIFY2(branches.records, qPrintable(failureText(branches)));
        QVERIFY(branches.records->size() >= 2);
        QStringList codes;
        for (const auto& b : *branches.records)
            codes << b.sucursal.value().trimmed();
        const QString all = codes.join(u'|');

        const auto people = run<vendedores>([&](QObject* c, auto done, auto failed) {
            DatabaseProvider::getVendedores(codes.first(), c, done, failed);
        });
        QVERIFY(people.records && !people.records->isEmpty());
        QVERIFY(people.records->first().seleccionado && people.records->first().visible);

        const auto clients = run<clientes>([&](QObject* c, auto done, auto failed) {
            DatabaseProvider::getClientes(all, QStringLiteral("%a%"), c, done, failed);
        });
        QVERIFY(clients.records && !clients.records->isEmpty());
        QVERIFY(clients.records->first().cliente.has_value());

        const auto summary = run<datos>([&](QObject* c, auto done, auto failed) {
            DatabaseProvider::getTalvoro(all, QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("20240101"),
                                         QStringLiteral("20241231"), c, done, failed);
        });
        QVERIFY(summary.records);
        QVERIFY(summary.records->size() >= 7);
        const datos& orders = summary.records->first();
        QVERIFY(*orders.valor_app > 0 && *orders.valor_tradicional > 0);
        QCOMPARE(*orders.valor_total, *orders.valor_app + *orders.valor_tradicional);

        const auto weeks = run<datosGraficas>([&](QObject* c, auto done, auto failed) {
            DatabaseProvider::getDatosGrafica(all, QStringLiteral("%"), orders.concepto.value().trimmed(),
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
        DatabaseProvider::setOrigins(demo_.origin(), demo_.origin());
        const auto total = [&](const QString& clients) {
            const auto outcome = run<datos>([&](QObject* c, auto done, auto failed) {
                DatabaseProvider::getTalvoro(QStringLiteral("%"), QStringLiteral("%"), clients, QStringLiteral("20240101"),
                                             QStringLiteral("20240630"), c, done, failed);
            });
            return outcome.records ? *outcome.records->first().valor_total : -1.0;
        };
        const double all = total(QStringLiteral("%"));
        const double some = total(QStringLiteral("1|2|3"));
        QVERIFY(all > 0);
        QVERIFY(some >= 0 && some < all);
        QCOMPARE(total(QStringLiteral("1' OR '1'='1")), 0.0); // a hostile filter matches nothing
    }

    // --- the probe and the endpoint choice ---

    void probeChoosesEndpoint_data()
    {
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
        scripted_.handle(kPrimaryPath, [=](const httplib::Request& request, httplib::Response& response) {
            const bool probe = request.body.find(R"("action":"")") != std::string::npos;
            response.status = probe ? probeStatus : 200;
            response.set_content(probe ? probeBody.toStdString() : kOneBranch.toStdString(), kJson.toStdString());
        });
        scripted_.answer(kFallbackPath, 200, kJson, kOneBranch);
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());

        const auto outcome = runSucursales();
        QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
        QCOMPARE(outcome.records->size(), 1);
        const auto received = scripted_.received();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].path, kPrimaryPath);
        QCOMPARE(received[1].path, chosenPath);
    }

    void unreachablePrimaryFallsBackSilently()
    {
        scripted_.answer(kFallbackPath, 200, kJson, kOneBranch);
        DatabaseProvider::setOrigins(QStringLiteral("https://127.0.0.1:1"), scripted_.origin());
        const auto outcome = runSucursales();
        QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
        QCOMPARE(outcome.completions, 1);
    }

    void requestsOnTheWire()
    {
        scripted_.answer(kPrimaryPath, 200, kJson, {});
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());
        run<clientes>([](QObject* c, auto done, auto failed) {
            DatabaseProvider::getClientes(QStringLiteral("01|04"), QStringLiteral("%Peña%"), c, done, failed);
        });
        const auto received = scripted_.received();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].body, QByteArray(R"({"db_host":"localhost,50243","action":""})"));
        QCOMPARE(received[0].contentType, kJson);
        QCOMPARE(received[1].body, QByteArray(R"({"db_host":"localhost,50243","action":"consultaClientesSucursales",)"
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

        QTest::newRow("404") << 404 << kJson << kOneBranch << QStringLiteral("Error de conexión");
        QTest::newRow("500") << 500 << kJson << QByteArray() << QStringLiteral("Error de conexión");
        QTest::newRow("redirect not followed") << 302 << kJson << QByteArray() << QStringLiteral("Error de conexión");
        QTest::newRow("not json") << 200 << kJson << QByteArray("<html>") << QStringLiteral("La respuesta no es JSON válido");
        QTest::newRow("cut json") << 200 << kJson << kOneBranch.left(30) << QStringLiteral("La respuesta no es JSON válido");
        QTest::newRow("bad utf-8") << 200 << kJson << QByteArray(R"({"sucursales":[{"sucursal":"M)" "\xe9" R"(rida"}]})")
                                   << QStringLiteral("La respuesta no es UTF-8 válido");
        QTest::newRow("wrong type") << 200 << kJson << QByteArray(R"({"sucursales":[{"sucursal":1}]})")
                                    << QStringLiteral("\"sucursales\", elemento 0: \"sucursal\" debe ser un texto");
        QTest::newRow("no answer key") << 200 << kJson << QByteArray("{}") << QStringLiteral("La respuesta no contiene \"sucursales\"");
    }
    void answerFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        scripted_.answer(kFallbackPath, status, contentType, body);
        scripted_.answer(kPrimaryPath, 500, kJson, {});
        if (status == 302)
            scripted_.handle(kFallbackPath, [](const httplib::Request&, httplib::Response& response) {
                response.set_redirect("/phpapi/talvoro.php", 302);
            });
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales();
        QCOMPARE(outcome.completions, 1);
        QVERIFY2(failureText(outcome).startsWith(expected), qPrintable(failureText(outcome)));
        QVERIFY(!outcome.failure->trace.isEmpty());
    }

    void answerWithoutCharsetIsLatin1()
    {
        scripted_.answer(kPrimaryPath, 200, "application/json", "");
        scripted_.handle(kPrimaryPath, [](const httplib::Request& request, httplib::Response& response) {
            if (request.body.find(R"("action":"")") == std::string::npos)
                response.set_content(R"({"sucursales":[{"nombre_sucursal":"Mérida"}]})", "application/json");
        });
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales();
        QVERIFY2(outcome.records, qPrintable(failureText(outcome)));
        QCOMPARE(outcome.records->first().nombre_sucursal.value(), QStringLiteral("MÃ©rida"));
    }

    void brokenTransfersFail_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("huge body") << HttpPost::kMaxAnswerBytes + 1 << HttpPost::kMaxAnswerBytes + 1
                                   << QStringLiteral("La respuesta del servidor supera el límite de 64 MiB");
        QTest::newRow("cut transfer") << qint64(1000) << qint64(100) << QString();
    }
    void brokenTransfersFail()
    {
        QFETCH(qint64, announced);
        QFETCH(qint64, sent);
        QFETCH(QString, expected);
        scripted_.answer(kPrimaryPath, 500, kJson, {});
        scripted_.handle(kFallbackPath, [=](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(std::size_t(announced), kJson.toStdString(),
                                          [=](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (qint64(offset) >= sent)
                                                  return false;
                                              const std::string chunk(std::min<std::size_t>(65536, sent - offset), ' ');
                                              return sink.write(chunk.data(), chunk.size());
                                          });
        });
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales();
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
        HttpPost::setExtraAuthorities({});
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());
        const auto outcome = runSucursales();
        QVERIFY(outcome.failure);
        QVERIFY2(!outcome.failure->text.isEmpty(), "the client's own error text");
        QVERIFY(scripted_.received().isEmpty()); // no request got past the handshake
    }

    void closedScreenGetsNoCompletion()
    {
        scripted_.handle(kPrimaryPath, [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            response.status = 200;
        });
        DatabaseProvider::setOrigins(scripted_.origin(), scripted_.origin());
        int completions = 0;
        auto* context = new QObject;
        DatabaseProvider::getSucursales(context, [&](QList<sucursales>) { ++completions; },
                                        [&](const BackendFailure&) { ++completions; });
        QTest::qWait(50);
        delete context;
        QTest::qWait(400);
        QCOMPARE(completions, 0);
    }

private:
    DemoServer demo_;
    ScriptedEndpoint scripted_{DEMO_CERT_FILE, DEMO_KEY_FILE};
};

QTEST_GUILESS_MAIN(DatabaseProviderTest)
#include "tst_database_provider.moc"
