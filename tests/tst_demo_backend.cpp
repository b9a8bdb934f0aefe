// The demo backend as a hostile client meets it: slow clients dripping bytes
// before and after the TLS handshake, too many connections from one address,
// and search texts no real search has.
#include "demo_database.h"
#include "protocol.h"
#include "support/demo_server.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// How long a request may take from its connection to its body's last byte,
// and the slack the test allows on top for the server to notice.
constexpr int kDeadlineMs = 5000;
constexpr int kSlackMs = 1500;

// Sends one byte a second, forever: TLS handshake bytes, or (once encrypted)
// a request whose headers never end.
class Dripper : public QObject {
public:
    Dripper(const QString& source, quint16 port, bool afterHandshake)
        : socket_(afterHandshake ? new QSslSocket(this) : new QTcpSocket(this)), tls_(qobject_cast<QSslSocket*>(socket_))
    {
        socket_->bind(QHostAddress(source));
        connect(socket_, &QAbstractSocket::disconnected, this, [this] { cut_ = started_.elapsed(); });
        connect(&timer_, &QTimer::timeout, this, [this] {
            static const QByteArray handshake("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
            static const QByteArray request("POST /talvoro.php HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
            const QByteArray& bytes = tls_ ? request : handshake;
            if (connected()) {
                socket_->write(sent_ < bytes.size() ? bytes.mid(sent_, 1) : QByteArray("a"));
                ++sent_;
            }
        });
        started_.start();
        if (tls_) {
            tls_->setPeerVerifyMode(QSslSocket::VerifyNone); // an attacker checks nothing
            tls_->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        } else {
            socket_->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
        timer_.start(1000);
    }

    bool connected() const
    {
        return socket_->state() == QAbstractSocket::ConnectedState && (!tls_ || tls_->isEncrypted());
    }
    qint64 cutAfterMs() const { return cut_; } // -1 while the server keeps it

private:
    QTcpSocket* socket_;
    QSslSocket* tls_; // set when dripping after the handshake
    QTimer timer_;
    QElapsedTimer started_;
    int sent_ = 0;
    qint64 cut_ = -1;
};

std::unique_ptr<httplib::SSLClient> client(int port)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    client->set_ca_cert_path(DEMO_CA_FILE);
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(10);
    client->set_read_timeout(10);
    client->set_tcp_nodelay(true); // headers and body go in separate writes
    return client;
}

// Runs work on another thread while this one's event loop keeps the drippers going.
void runBeside(const std::function<void()>& work)
{
    std::atomic<bool> done = false;
    std::thread thread([&] {
        work();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done.load(); }, 60000))
        qWarning("the requests did not finish in time; waiting for them");
    thread.join();
}

} // namespace

class TstDemoBackend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        port_ = server_.port();
    }

    void ordinaryRequestsBesideSlowClients_data()
    {
        QTest::addColumn<QString>("dripSource");
        QTest::addColumn<int>("boundMs");
        // The per-address cap keeps them apart here; when they share the
        // address, the deadline and the pool must do it alone.
        QTest::newRow("slow clients on another address") << QStringLiteral("127.0.0.2") << 1000;
        QTest::newRow("slow clients on the same address") << QStringLiteral("127.0.0.1") << 2000;
    }
    void ordinaryRequestsBesideSlowClients()
    {
        QFETCH(QString, dripSource);
        QFETCH(int, boundMs);

        std::vector<std::unique_ptr<Dripper>> drippers;
        for (int i = 0; i < 40; ++i)
            drippers.push_back(std::make_unique<Dripper>(dripSource, quint16(port_), i % 2 == 1));
        QVERIFY(QTest::qWaitFor([&] {
            return std::all_of(drippers.begin(), drippers.end(), [](const auto& d) { return d->connected(); });
        }, 5000));

        // New connections, handshake included, while the drippers hold theirs.
        std::vector<double> latencies;
        runBeside([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs - 1000);
            while (std::chrono::steady_clock::now() < until) {
                const auto start = std::chrono::steady_clock::now();
                auto c = client(port_);
                const auto answer = c->Post("/talvoro.php", R"({"action":""})", "application/json");
                const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
                latencies.push_back(answer && answer->status == 200 ? ms.count() : 1e9);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        QVERIFY(latencies.size() >= 5);
        const double slowest = *std::max_element(latencies.begin(), latencies.end());
        qInfo("%zu ordinary requests, slowest %.1f ms", latencies.size(), slowest);
        QVERIFY2(slowest < boundMs, qPrintable(QStringLiteral("slowest answer %1 ms").arg(slowest)));

        // However the bytes drip, no request outlives its deadline.
        QVERIFY(QTest::qWaitFor([&] {
            return std::all_of(drippers.begin(), drippers.end(), [](const auto& d) { return d->cutAfterMs() >= 0; });
        }, kDeadlineMs + kSlackMs));
        for (const auto& d : drippers)
            QVERIFY2(d->cutAfterMs() <= kDeadlineMs + kSlackMs, qPrintable(QString::number(d->cutAfterMs())));
    }

    void connectionsPerAddressAreCapped()
    {
        // Idle connections from one address beyond the cap are closed at once;
        // another address is still served.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 72; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QStringLiteral("127.0.0.3")));
            socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(port_));
            sockets.push_back(std::move(socket));
        }
        const auto closed = [&] {
            return std::count_if(sockets.begin(), sockets.end(),
                                 [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
        };
        QVERIFY(QTest::qWaitFor([&] { return closed() >= 8; }, 2000));
        QTest::qWait(300);
        QCOMPARE(closed(), 8);

        bool ok = false;
        runBeside([&] {
            auto c = client(port_);
            const auto answer = c->Post("/talvoro.php", R"({"action":""})", "application/json");
            ok = answer && answer->status == 200;
        });
        QVERIFY(ok);
    }

    void searchTexts_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString longest(200, QChar(0xF1)); // "ñ": characters count, not bytes
        QTest::newRow("longest the dialog sends") << QLatin1Char('%') + longest + QLatin1Char('%') << 200 << QString();
        QTest::newRow("one character more") << QLatin1Char('%') + longest + QStringLiteral("a%") << 400
                                           << QStringLiteral("demasiado largo");
        QTest::newRow("far beyond what SQLite takes") << QString(60000, QLatin1Char('%')) << 400
                                                     << QStringLiteral("demasiado largo");
    }
    void searchTexts()
    {
        QFETCH(QString, valor);
        QFETCH(int, status);
        QFETCH(QString, error);
        const std::string body = "{\"action\":\"consultaClientesSucursales\",\"sucursales\":\"%\",\"valor\":\""
            + valor.toStdString() + "\"}";
        auto c = client(port_);
        const auto answer = c->Post("/talvoro.php", body, "application/json");
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        const QString text = QString::fromStdString(answer->body);
        QVERIFY2(text.contains(error), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("LIKE")), qPrintable(text));
    }

    void internalErrorsStayInside_data()
    {
        QTest::addColumn<QString>("body");
        const QString filters = QStringLiteral(R"("sucursales":"%","vendedores":"%","clientes":"%",)"
                                               R"("inicio":"20240101","termino":"20240107")");
        QTest::newRow("comboSucursales") << QStringLiteral(R"({"action":"comboSucursales"})");
        QTest::newRow("comboVendedoresSucursales")
            << QStringLiteral(R"({"action":"comboVendedoresSucursales","sucursales":"%"})");
        QTest::newRow("consultaClientesSucursales")
            << QStringLiteral(R"({"action":"consultaClientesSucursales","sucursales":"%","valor":"%a%"})");
        QTest::newRow("consultaVentasX") << QStringLiteral(R"({"action":"consultaVentasX",)") + filters + u'}';
        QTest::newRow("graficas") << QStringLiteral(R"({"action":"graficas","tipo":"Venta",)") + filters + u'}';
    }
    void internalErrorsStayInside()
    {
        // A database without its tables: every query fails inside SQLite.
        QFETCH(QString, body);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.sqlite"));
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        DemoDatabase database(path.toStdString(), DemoDatabase::Mode::ReadOnly);
        const Reply reply = Protocol(std::nullopt).handle(database, body.toStdString());
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, errorBody("error interno del servidor")); // nothing of SQLite's own
        QVERIFY2(reply.detail.find("no such table") != std::string::npos, reply.detail.c_str()); // for the log
    }

private:
    DemoServer server_;
    int port_ = 0;
};

QTEST_MAIN(TstDemoBackend)
#include "tst_demo_backend.moc"
