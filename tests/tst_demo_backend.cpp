// The demo backend as a hostile client meets it: slow clients dripping bytes
// before and after the TLS handshake, too many connections from one address,
// floods of kept-alive connections, requests framed to be read two ways,
// legacy cipher suites, and parameters no real request has; and the years its
// seeded data covers.
#include "demo_database.h"
#include "memory_stream.h"
#include "protocol.h"
#include "request_handling.h"
#include "support/demo_server.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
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
        : socket_(afterHandshake ? new QSslSocket(this) : new QTcpSocket(this)),
          tls_(qobject_cast<QSslSocket*>(socket_))
    {
        socket_->bind(QHostAddress(source));
        // `cut_` becomes the milliseconds since construction at which the server closed the
        // connection. It stays -1 until then, and the test checks it against `kDeadlineMs +
        // kSlackMs`.
        connect(socket_, &QAbstractSocket::disconnected, this, [this] { cut_ = started_.elapsed(); });
        // Each tick sends the next single byte of the chosen prefix. After that it sends 'a'
        // forever. For the 11-byte handshake prefix, ticks 12 onwards send 'a'. For the request,
        // the `X-Slow` value grows by one byte a second, so the head never reaches its blank line.
        connect(&timer_, &QTimer::timeout, this, [this] {
            static const QByteArray handshake("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
            static const QByteArray request("POST /talvoro.php HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
            const QByteArray& bytes = tls_ ? request : handshake;
            // Nothing is written or counted until the socket is usable. For TLS that means after
            // encryption, so the handshake itself runs at full speed and dripping starts on the
            // first byte of the request.
            if (connected()) {
                socket_->write(sent_ < bytes.size() ? bytes.mid(sent_, 1) : QByteArray("a"));
                ++sent_;
            }
        });
        // Timing starts before the connection attempt, so `cutAfterMs` covers the whole span from
        // connecting to being cut, the same span the deadline bounds.
        started_.start();
        if (tls_) {
            tls_->setPeerVerifyMode(QSslSocket::VerifyNone); // an attacker checks nothing
            tls_->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        } else {
            socket_->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
        // The first byte goes out one second after construction, then one every second.
        timer_.start(1000);
    }

    // For a plain dripper, TCP connected is enough. For a TLS one the handshake must also be done,
    // so waiting on this for all drippers means every encrypted one is ready to drip its request.
    bool connected() const
    {
        return socket_->state() == QAbstractSocket::ConnectedState && (!tls_ || tls_->isEncrypted());
    }
    qint64 cutAfterMs() const { return cut_; } // -1 while the server keeps it

private:
    // Created as a child of this object, so it is deleted with it. `tls_` is declared after it, so
    // its initializer can cast the already built socket.
    QTcpSocket* socket_;
    // Null when the socket is a plain `QTcpSocket`, because `qobject_cast` to `QSslSocket` fails.
    // Its null-ness decides both which bytes are dripped and what `connected()` requires.
    QSslSocket* tls_; // set when dripping after the handshake
    QTimer timer_;
    QElapsedTimer started_;
    // Index of the next byte to send. It keeps growing past the prefix's size, which is how the
    // 'a' phase is chosen.
    int sent_ = 0;
    qint64 cut_ = -1;
};

// Connections from one address that send a handshake's first byte and fall
// silent, each opened again as soon as the server closes it, until stopped.
class SilentHandshakes : public QObject {
public:
    // Makes `count` sockets, each a child of this object. Each writes one byte on connecting and
    // then nothing. Each is reconnected on every disconnect until the destructor sets `stopped_`.
    SilentHandshakes(const QString& source, quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* socket = new QTcpSocket(this);
            // With `socket` as the context object, the connection goes away when the socket is
            // deleted. The single write is the only byte any connection ever sends.
            connect(socket, &QAbstractSocket::connected, socket, [socket] { socket->write("\x16", 1); });
            // This lambda reads `stopped_` through `this`, which is why the destructor must stop
            // reopening and delete the sockets itself before the members go.
            connect(socket, &QAbstractSocket::disconnected, socket, [this, socket, source, port] {
                if (!stopped_)
                    open(socket, source, port);
            });
            open(socket, source, port);
        }
    }
    ~SilentHandshakes() override
    {
        // Set first, so the `disconnected` signals fired while the sockets below are deleted do
        // not open them again.
        stopped_ = true;
        qDeleteAll(findChildren<QTcpSocket*>()); // while this object still stands for their last signals
    }

    // Counts connection attempts, first ones included. With 64 sockets per object, a value above
    // 64 means the server closed some and they came back.
    int opened() const { return opened_; }

private:
    // Called again on the same socket after each disconnect, so the bind to `source` is repeated
    // every time. Without it, a reopened socket could come from another address.
    void open(QTcpSocket* socket, const QString& source, quint16 port)
    {
        socket->bind(QHostAddress(source));
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        ++opened_;
    }

    bool stopped_ = false;
    int opened_ = 0;
};

// Returns a fresh client, so each call means a new TCP connection and a full TLS handshake checked
// against the demo CA. The httplib timeouts are in seconds, so 10 here is 10 s.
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

// A TLS connection kept alive, sending a small valid request every period
// (once when the period is 0) and counting the answers.
class KeptAlive : public QObject {
public:
    // The request is built once with its length computed from `body`. The default `{"action":""}`
    // is 13 bytes, giving "Content-Length: 13". The comboSucursales body used later gets its own
    // length the same way.
    KeptAlive(const QString& source, quint16 port, int periodMs, const QByteArray& body = R"({"action":""})")
        : request_("POST /talvoro.php HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                   "Content-Length: "
                   + QByteArray::number(body.size()) + "\r\n\r\n" + body)
    {
        socket_.bind(QHostAddress(source));
        socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
        // The first request goes out the moment the handshake ends. With `periodMs` 0 the timer
        // never starts, so exactly one request is sent.
        connect(&socket_, &QSslSocket::encrypted, this, [this, periodMs] {
            send();
            if (periodMs > 0)
                timer_.start(periodMs);
        });
        connect(&timer_, &QTimer::timeout, this, &KeptAlive::send);
        // Answers are counted by their status lines as they stream in. A status line split across
        // two reads stays in `buffer_` until it is whole, and is then counted once.
        connect(&socket_, &QSslSocket::readyRead, this, [this] {
            buffer_ += socket_.readAll();
            static const QRegularExpression statusLine(QStringLiteral("HTTP/1\\.1 (\\d\\d\\d) "));
            qsizetype end = 0;
            for (const auto& match : statusLine.globalMatch(QString::fromLatin1(buffer_))) {
                // The conditional picks which counter to increment by reference: 200 goes to
                // `answered_`, any other three-digit status to `failed_`.
                ++(match.captured(1) == QLatin1String("200") ? answered_ : failed_);
                end = match.capturedEnd();
            }
            // Only the text up to the last matched status line is dropped, so the same answer is
            // never counted twice. With no match, `end` stays 0 and nothing is removed.
            buffer_.remove(0, end);
        });
        // Set once and never cleared, so `dropped()` reports any close during the connection's
        // life, even if it was answered before.
        connect(&socket_, &QAbstractSocket::disconnected, this, [this] { dropped_ = true; });
        socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }

    bool encrypted() const { return socket_.isEncrypted(); }
    bool dropped() const { return dropped_; }
    // Requests written, whether or not answered. The flood checks compare `answered()` against it.
    int sent() const { return sent_; }
    int answered() const { return answered_; } // with 200
    int failed() const { return failed_; }     // answered with another status

private:
    void send()
    {
        socket_.write(request_);
        ++sent_;
    }

    // Declared first so the constructor's initializer list builds it before the socket and timer
    // exist.
    const QByteArray request_;
    QSslSocket socket_;
    QTimer timer_;
    QByteArray buffer_;
    int sent_ = 0;
    int answered_ = 0;
    int failed_ = 0;
    bool dropped_ = false;
};

// The statuses of the answers in what the server wrote, interim ones left out.
QList<int> statuses(const std::string& written)
{
    // The status line must start the output or follow a CRLF, so "HTTP/1.1 200 " inside a body
    // line is not counted. The interim 1xx answers are skipped: for an Expect: 100-continue
    // request that got 100 and then 200, the result is {200}.
    static const QRegularExpression statusLine(QStringLiteral("(?:^|\r\n)HTTP/1\\.1 ([1-5]\\d\\d) "));
    QList<int> result;
    for (const auto& match : statusLine.globalMatch(QString::fromStdString(written)))
        if (match.captured(1).toInt() >= 200)
            result.append(match.captured(1).toInt());
    return result;
}

// Runs work on another thread while this one's event loop keeps the drippers going.
void runBeside(const std::function<void()>& work)
{
    // Atomic because the worker thread writes it while this thread polls it. `qWaitFor` spins this
    // thread's event loop, so the drippers' timers and the flood sockets keep running meanwhile.
    std::atomic<bool> done = false;
    std::thread thread([&] {
        work();
        done = true;
    });
    // After 60 s this only warns and falls through to `join`. The work captures by reference, so
    // returning before it ends would leave it reading dead locals.
    if (!QTest::qWaitFor([&] { return done.load(); }, 60000))
        qWarning("the requests did not finish in time; waiting for them");
    thread.join();
}

// Milliseconds each probe took: one started every periodMs for forMs, each
// on a new connection and a thread of its own, so that a slow one holds back
// none after it; 1e9 for a probe that failed.
std::vector<double> probeLatencies(int port, int forMs, int periodMs)
{
    // One slot per probe, e.g. 4000 / 200 = 20 probes beside the drippers, or 10000 / 100 = 100
    // beside the silent handshakes. Sized before any thread starts, so no reallocation moves the
    // slots, and each thread writes only its own index.
    std::vector<double> latencies(static_cast<std::size_t>(forMs / periodMs));
    runBeside([&] {
        std::vector<std::thread> probes;
        const auto begin = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < latencies.size(); ++i) {
            // Each start time is measured from `begin`, not from the previous start, so time spent
            // creating threads does not stretch the schedule.
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(periodMs) * i);
            probes.emplace_back([&latencies, i, port] {
                // The clock starts before `client()`, so each latency includes TCP connect and TLS
                // handshake as well as the request.
                const auto start = std::chrono::steady_clock::now();
                auto c = client(port);
                const auto answer = c->Post("/talvoro.php", R"({"action":""})", "application/json");
                const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
                // A failed or non-200 probe scores 1e9 ms. That exceeds every bound the tests
                // apply, so a single failure fails a max check, and failures make up the top of
                // any sorted list.
                latencies[i] = answer && answer->status == 200 ? ms.count() : 1e9;
            });
        }
        for (std::thread& probe : probes)
            probe.join();
    });
    return latencies;
}

} // namespace

// The flood and latency checks: many connections and seconds of waiting each,
// run as a ctest entry of their own, labelled "slow".
class TstDemoBackendLoad : public QObject {
    Q_OBJECT

private slots:
    // One server serves every slot of this class. `port_` keeps its port for the probes and
    // sockets.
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
    // Forty drippers: even indices drip raw handshake bytes, odd ones drip a request inside TLS.
    // Both kinds hold connections while the probes run.
    void ordinaryRequestsBesideSlowClients()
    {
        QFETCH(QString, dripSource);
        QFETCH(int, boundMs);

        std::vector<std::unique_ptr<Dripper>> drippers;
        for (int i = 0; i < 40; ++i)
            drippers.push_back(std::make_unique<Dripper>(dripSource, quint16(port_), i % 2 == 1));
        // All 40 must be connected (the TLS ones encrypted) within 5 s. Otherwise the probes below
        // would not be measured against a full set of slow clients.
        QVERIFY(QTest::qWaitFor(
            [&] { return std::all_of(drippers.begin(), drippers.end(), [](const auto& d) { return d->connected(); }); },
            5000));

        // New connections, handshake included, while the drippers hold theirs.
        const std::vector<double> latencies = probeLatencies(port_, kDeadlineMs - 1000, 200);
        // (5000 - 1000) / 200 gives 20 probes; the check guards against the schedule yielding too
        // few to mean anything.
        QVERIFY(latencies.size() >= 5);
        const double slowest = *std::max_element(latencies.begin(), latencies.end());
        qInfo("%zu ordinary requests, slowest %.1f ms", latencies.size(), slowest);
        QVERIFY2(slowest < boundMs, qPrintable(QStringLiteral("slowest answer %1 ms").arg(slowest)));

        // However the bytes drip, no request outlives its deadline.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // After roughly 4 s of probing, every dripper must be cut within another 6.5 s.
                return std::all_of(drippers.begin(), drippers.end(),
                                   [](const auto& d) { return d->cutAfterMs() >= 0; });
            },
            kDeadlineMs + kSlackMs));
        // Each cut time is measured from that dripper's own start, probing time included, so it
        // must fall within 6500 ms of connecting.
        for (const auto& d : drippers)
            QVERIFY2(d->cutAfterMs() <= kDeadlineMs + kSlackMs, qPrintable(QString::number(d->cutAfterMs())));
    }

    void silentHandshakesHoldNoWorker()
    {
        // Three addresses at their cap of connections that stop after the
        // handshake's first byte, more in all than the server has workers,
        // each reopened when the server closes it; ordinary requests from
        // another address, through two rounds of the attackers' deadline.
        std::vector<std::unique_ptr<SilentHandshakes>> attackers;
        // 3 × 64 = 192 silent connections, each address filled to 64.
        for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
            attackers.push_back(std::make_unique<SilentHandshakes>(QString::fromLatin1(source), quint16(port_), 64));
        // Half a second lets the connections open and send their byte before the latency sampling
        // starts.
        QTest::qWait(500);

        // 2 × 5000 ms at one probe per 100 ms gives 100 probes over ten seconds, long enough for
        // the silent connections to be closed and reopened twice.
        std::vector<double> latencies = probeLatencies(port_, 2 * kDeadlineMs, 100);
        int opened = 0;
        for (const auto& a : attackers)
            opened += a->opened();
        // The count is taken first, because clearing destroys the objects. Clearing before the
        // checks also stops the reopening.
        attackers.clear();
        std::sort(latencies.begin(), latencies.end());
        // The upper median: with 100 sorted latencies it is element 50.
        const double median = latencies[latencies.size() / 2];
        qInfo("%zu ordinary requests beside %d silent handshakes: median %.1f ms, slowest %.1f ms", latencies.size(),
              opened, median, latencies.back());
        // The 192 first opens alone give exactly 3 × 64, so passing needs at least one reopen
        // after the server closed a silent connection.
        QVERIFY(opened > 3 * 64); // the server closed them at their deadline, and they came back
        // A median under 100 ms holds only if fewer than half the probes failed, since each
        // failure counts as 1e9.
        QVERIFY2(median < 100, qPrintable(QString::number(median)));
    }

    void keptAliveConnectionsHoldNoWorker()
    {
        // Three addresses, each at its cap of kept-alive connections, each
        // connection asking again before its idle time ends: without a worker
        // each, the pool stays free for everyone else. Every 4 s rather than
        // just under the 5 s idle time, so that a late timer in a sanitizer
        // build on a busy machine does not let the server close it.
        //
        // Opened a batch at a time: each handshake has the request deadline,
        // and a sanitizer build on a busy machine needs more for 192 at once.
        std::vector<std::unique_ptr<KeptAlive>> flood;
        for (const char* source : {"127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
            for (int batch = 0; batch < 4; ++batch) {
                // Each batch adds 16 connections per address; 3 addresses × 4 batches × 16 = 192
                // in all.
                for (int i = 0; i < 16; ++i)
                    flood.push_back(std::make_unique<KeptAlive>(QString::fromLatin1(source), quint16(port_), 4000));
                // The wait covers every connection made so far, earlier batches included. A
                // connection the server closed counts as settled through `dropped()`.
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        return std::all_of(flood.begin(), flood.end(),
                                           [](const auto& c) { return c->encrypted() || c->dropped(); });
                    },
                    kDeadlineMs + kSlackMs));
            }
        }

        // Ordinary requests from another address, one started every 0.5 s.
        std::vector<double> latencies;
        // The probes run one after another on a single thread. A slow one delays the next start,
        // and `sleep_until` for a time already past returns at once. Forty probes at 0.5 s span
        // about 20 s, several 4 s periods for every flood connection.
        runBeside([&] {
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < 40; ++i) {
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(500 * i));
                const auto start = std::chrono::steady_clock::now();
                auto c = client(port_);
                const auto answer = c->Post("/talvoro.php", R"({"action":""})", "application/json");
                const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
                latencies.push_back(answer && answer->status == 200 ? ms.count() : 1e9);
            }
        });
        std::sort(latencies.begin(), latencies.end());
        // Failed probes, at 1e9, never count as in time.
        const auto inTime = std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms < 2000; });
        qInfo("%lld of %zu ordinary requests answered within 2 s; median %.1f ms, slowest %.1f ms",
              static_cast<long long>(inTime), latencies.size(), latencies[latencies.size() / 2], latencies.back());
        // For 40 probes, 3800 out of 4000 means at least 38 answered within 2 s, so at most two
        // may be slow or fail.
        QVERIFY2(inTime * 100 >= 95 * static_cast<long long>(latencies.size()), qPrintable(QString::number(inTime)));

        // The flood was real: more connections kept alive and answered all
        // along than the server has workers (on a busy machine some miss
        // their handshake's deadline or their idle time).
        constexpr long long kWorkers = 128;
        // A connection counts when it is still open, has sent at least four requests, and all but
        // at most one were answered with 200. The one allowed gap covers a request still in
        // flight.
        const auto kept = std::count_if(flood.begin(), flood.end(), [](const auto& c) {
            return !c->dropped() && c->sent() >= 4 && c->answered() >= c->sent() - 1;
        });
        qInfo("%lld of %zu flood connections kept alive and answered", static_cast<long long>(kept), flood.size());
        // More than 128 of the 192 held open and served shows connections are served without one
        // worker each.
        QVERIFY(kept > kWorkers);
    }

    // A server of its own, so the descriptor limit touches nothing else. It gets 5 addresses × 2
    // batches × 32 = 320 kept-alive connections, each asking for comboSucursales (a database read)
    // every 4.5 s.
    void openConnectionsFitTheDescriptors()
    {
        // A server with few descriptors: connections beyond what it can hold
        // beside its database files are refused, and every one it takes
        // still reaches the database.
        DemoServer server;
        server.limitOpenFiles(512);
        QVERIFY(server.start());
        std::vector<std::unique_ptr<KeptAlive>> flood;
        for (const char* source : {"127.0.0.7", "127.0.0.8", "127.0.0.9", "127.0.0.10", "127.0.0.11"}) {
            for (int batch = 0; batch < 2; ++batch) { // as above, a batch at a time
                for (int i = 0; i < 32; ++i)
                    flood.push_back(std::make_unique<KeptAlive>(QString::fromLatin1(source), quint16(server.port()),
                                                                4500, R"({"action":"comboSucursales"})"));
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        return std::all_of(flood.begin(), flood.end(),
                                           [](const auto& c) { return c->encrypted() || c->dropped(); });
                    },
                    kDeadlineMs + kSlackMs));
            }
        }
        // Every connection must, within 5 s, either have at least one answer or have been closed.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(flood.begin(), flood.end(),
                                   [](const auto& c) { return c->answered() || c->dropped(); });
            },
            kDeadlineMs));
        // `answered()` is an int used as a truth value here: any connection with one or more 200
        // answers counts.
        const auto answered = std::count_if(flood.begin(), flood.end(), [](const auto& c) { return c->answered(); });
        qInfo("%lld of %zu connections answered, the others refused", static_cast<long long>(answered), flood.size());
        QVERIFY(answered > 0);
        // No connection may get a non-200 status. Those the server could not hold are closed
        // rather than answered with an error.
        for (const auto& c : flood)
            QCOMPARE(c->failed(), 0);

        // Closing every flood connection frees their descriptors, so the request that follows must
        // succeed on a fresh connection.
        flood.clear();
        bool ok = false;
        // `ok` is written on the worker thread and read only after `runBeside` has joined it,
        // which orders the two accesses.
        runBeside([&] {
            auto c = client(server.port());
            const auto answer = c->Post("/talvoro.php", R"({"action":"comboSucursales"})", "application/json");
            ok = answer && answer->status == 200;
        });
        QVERIFY(ok);
    }

private:
    DemoServer server_;
    int port_ = 0;
};

class TstDemoBackend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        port_ = server_.port();
    }

    void connectionsPerAddressAreCapped()
    {
        // Idle connections from one address beyond the cap are closed at once;
        // another address is still served.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        // These sockets have no parent, so they stay open until the vector goes out of scope at
        // the end of the slot, through the request below.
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
        // Waiting for at least 8 closed, then 300 ms more, makes the equality check also catch
        // connections closed late, beyond the 8.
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
        // 200 copies of U+00F1 plus two '%' make 202 characters but 402 UTF-8 bytes. Passing shows
        // the limit counts characters.
        const QString longest(200, QChar(0xF1)); // "ñ": characters count, not bytes
        QTest::newRow("longest the dialog sends") << QLatin1Char('%') + longest + QLatin1Char('%') << 200 << QString();
        // 203 characters are refused where 202 pass, so the rows fix the limit between the two.
        QTest::newRow("one character more")
            << QLatin1Char('%') + longest + QStringLiteral("a%") << 400 << QStringLiteral("demasiado largo");
        // 60000 characters is far past the limit and must be refused the same way, with a 400
        // status.
        QTest::newRow("far beyond what SQLite takes")
            << QString(60000, QLatin1Char('%')) << 400 << QStringLiteral("demasiado largo");
    }
    void searchTexts()
    {
        QFETCH(QString, valor);
        QFETCH(int, status);
        QFETCH(QString, error);
        // The text is spliced into the JSON unescaped. That works only because none of the rows
        // contains a quote or a backslash.
        const std::string body = "{\"action\":\"consultaClientesSucursales\",\"sucursales\":\"%\",\"valor\":\""
            + valor.toStdString() + "\"}";
        auto c = client(port_);
        const auto answer = c->Post("/talvoro.php", body, "application/json");
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        const QString text = QString::fromStdString(answer->body);
        // For the 200 row `error` is empty, and `contains` of an empty string is always true, so
        // only the status is checked there.
        QVERIFY2(text.contains(error), qPrintable(text));
        // No reply, success or refusal, may echo SQL text such as the LIKE pattern's clause.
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
        // A zero-byte file is a valid empty SQLite database, so it opens, but every table the
        // queries name is missing.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.sqlite"));
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        DemoDatabase database(path.toStdString(), DemoDatabase::Mode::ReadOnly);
        // With no network in between, `Protocol::handle` takes the body as given and returns
        // status, body and detail directly.
        const Reply reply = Protocol(std::nullopt).handle(database, body.toStdString());
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, errorBody("error interno del servidor")); // nothing of SQLite's own
        QVERIFY2(reply.detail.find("no such table") != std::string::npos, reply.detail.c_str()); // for the log
    }

    void answersSayingCloseEndTheConnection_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Three ways to end a connection: the client's own "Connection: close", a body 11 bytes
        // short of its declared 20, and a request with both framing headers.
        const QByteArray head("POST /talvoro.php HTTP/1.1\r\nHost: localhost\r\n");
        QTest::newRow("the client asked to close")
            << head + "Connection: close\r\nContent-Length: 13\r\n\r\n{\"action\":\"\"}" << 200;
        // The server has to wait for the missing bytes until the deadline, which is why the read
        // below allows `kDeadlineMs + kSlackMs`.
        QTest::newRow("the body never came whole") << head + "Content-Length: 20\r\n\r\n{\"action\"" << 400;
        QTest::newRow("framing refused") << head + "Content-Length: 13\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                         << 400;
    }
    void answersSayingCloseEndTheConnection()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port_));
        // `VerifyNone` is enough here; only the closing behaviour is under test, not the
        // certificate.
        QVERIFY(socket.waitForEncrypted(5000));
        socket.write(request);
        QVERIFY(socket.waitForReadyRead(kDeadlineMs + kSlackMs));
        QElapsedTimer sinceAnswer;
        sinceAnswer.start();
        const QByteArray answer = socket.readAll();
        // The status is compared as a prefix of whatever arrived first, e.g. "HTTP/1.1 400" for
        // the short body.
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)), answer.constData());
        QVERIFY2(answer.toLower().contains("\r\nconnection: close\r\n"), answer.constData());
        // Either the server has already closed the connection, or it must close within 3 s.
        QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(3000));
        // The stricter bound: the close must follow the answer within one second.
        QVERIFY2(sinceAnswer.elapsed() < 1000, qPrintable(QString::number(sinceAnswer.elapsed())));
    }

    void framing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("keptAlive");
        const QByteArray head("POST /talvoro.php HTTP/1.1\r\nHost: localhost\r\n");
        // The 13-byte body matches its Content-Length of 13. Every row appends this probe so that
        // bytes read after the first request would show up as another status.
        const QByteArray probe = head + "Content-Length: 13\r\n\r\n{\"action\":\"\"}";
        // "d" is 13 in hex, the size of `{"action":""}`. The final "0" chunk is followed either by
        // "\r\n" or by trailer lines and then "\r\n".
        const QByteArray chunkedProbe("d\r\n{\"action\":\"\"}\r\n0\r\n");
        QByteArray trailer;
        // One hundred trailer lines after the last chunk must be read and skipped, not taken for
        // the next request.
        for (int i = 0; i < 100; ++i)
            trailer += "X-Trailer-" + QByteArray::number(i) + ": a\r\n";

        QTest::newRow("content length") << probe << QList<int>{200} << true;
        QTest::newRow("two requests in a row") << probe + probe << QList<int>{200, 200} << true;
        // A chunked request followed by an ordinary one: both must be answered and the connection
        // kept.
        QTest::newRow("chunked") << head + "Transfer-Encoding: chunked\r\n\r\n" + chunkedProbe + "\r\n" + probe
                                 << QList<int>{200, 200} << true;
        QTest::newRow("chunked with trailer lines")
            << head + "Transfer-Encoding: chunked\r\n\r\n" + chunkedProbe + trailer + "\r\n" + probe
            << QList<int>{200, 200} << true;
        // The probe without its request line and Host, since `head` already carries them.
        // `statuses()` drops any interim 100, leaving {200}.
        QTest::newRow("expects 100-continue")
            << head + "Expect: 100-continue\r\n" + probe.mid(head.size()) << QList<int>{200} << true;
        QTest::newRow("the client asks to close")
            << head + "Connection: close\r\n" + probe.mid(head.size()) + probe << QList<int>{200} << false;
        // Both requests are sent, but HTTP/1.0 means the connection ends after the first answer,
        // so only one 200 appears.
        QTest::newRow("HTTP/1.0") << "POST /talvoro.php HTTP/1.0\r\n" + probe.mid(probe.indexOf("\r\n") + 2) + probe
                                  << QList<int>{200} << false;

        // Refused, and whatever follows on the connection is never read as a request.
        QTest::newRow("chunked and a content length")
            << head + "Transfer-Encoding: chunked\r\nContent-Length: 13\r\n\r\n" + chunkedProbe + "\r\n" + probe
            << QList<int>{400} << false;
        // A coding list ending in chunked but with another before it gets 501, and nothing after
        // it is read.
        QTest::newRow("unknown transfer coding")
            << head + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunkedProbe + "\r\n" + probe << QList<int>{501}
            << false;
        QTest::newRow("transfer coding other than chunked")
            << head + "Transfer-Encoding: identity\r\n\r\n" + probe << QList<int>{501} << false;
        // A single 9000-byte header value exceeds the line limit and gets 431.
        QTest::newRow("header line over 8 KB")
            << head + "X-Long: " + QByteArray(9000, 'a') + "\r\n\r\n" + probe << QList<int>{431} << false;
        // The line is 8 + 8180 + 1 + 26 = 8215 bytes and ends with a request line. If the long
        // line were read in pieces, its tail would parse as a second request and add a status.
        QTest::newRow("header line over 8 KB whose tail reads as requests")
            << head + "X-Long: " + QByteArray(8180, 'a') + " " + probe.left(probe.indexOf("\r\n")) + "\r\n\r\n" + probe
            << QList<int>{431} << false;
        // Forty 1010-byte lines, 40400 bytes in all: each line is under 8 KB, but the head passes
        // 32 KB.
        QTest::newRow("head over 32 KB") << head + QByteArray("X-Many: " + QByteArray(1000, 'a') + "\r\n").repeated(40)
                + "\r\n" + probe << QList<int>{431}
                                         << false;
        // A continuation line starting with a blank, obsolete line folding, is refused rather than
        // joined.
        QTest::newRow("folded header line")
            << head + "X-Folded: a\r\n b\r\n" + probe.mid(head.size()) + probe << QList<int>{400} << false;
        QTest::newRow("blank before the colon")
            << head + "Content-Length : 13\r\n\r\n{\"action\":\"\"}" + probe << QList<int>{400} << false;
        QTest::newRow("two different content lengths")
            << head + "Content-Length: 13\r\nContent-Length: 3\r\n\r\n{\"action\":\"\"}" + probe << QList<int>{400}
            << false;
        // Thirteen bytes of chunk data followed by "xx" instead of CRLF make the chunk malformed.
        QTest::newRow("chunk not ended by CRLF")
            << head + "Transfer-Encoding: chunked\r\n\r\nd\r\n{\"action\":\"\"}xx\r\n0\r\n\r\n" + probe
            << QList<int>{400} << false;
        QTest::newRow("body over the limit")
            << head + "Content-Length: 2000000\r\n\r\n" + probe << QList<int>{413} << false;
        // Nineteen hex digits are more than 64 bits can hold, so the size must be refused as too
        // large rather than read as a wrapped value.
        QTest::newRow("chunk over the limit")
            << head + "Transfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\n" + probe << QList<int>{413} << false;
        // The stream ends after 13 of 20 declared bytes, so the request is refused and the
        // connection not kept.
        QTest::newRow("body cut short") << head + "Content-Length: 20\r\n\r\n{\"action\":\"\"}" << QList<int>{400}
                                        << false;
    }
    void framing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, statuses);
        QFETCH(bool, keptAlive);
        const Served served = serveInProcess(bytes.toStdString());
        // Qualified with `::` because the local `statuses` fetched above hides the free function
        // of the same name.
        QCOMPARE(::statuses(served.written), statuses);
        // `keptAlive` is whether the last `serve` call would have read another request.
        QCOMPARE(served.keptAlive, keptAlive);
    }

    void rangesAreNotServed()
    {
        const QByteArray request("POST /talvoro.php HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                                 "Content-Length: 29\r\n");
        // `{"action":"comboSucursales"}` is 28 bytes; with the newline that makes the
        // Content-Length of 29.
        const QByteArray body("{\"action\":\"comboSucursales\"}\n");
        const std::string plain = serveInProcess((request + "\r\n" + body).toStdString()).written;
        // 2701 ranges make a Range line of about 8.1 KB, shorter than the 8215-byte line the
        // framing rows refuse, so the line limit does not answer for it.
        const std::string ranged
            = serveInProcess(
                  (request + "Range: bytes=0-" + QByteArray(",0-").repeated(2700) + "\r\n\r\n" + body).toStdString())
                  .written;
        QCOMPARE(::statuses(ranged), QList<int>{200});
        // The same byte count as the plain answer, and no multipart "byteranges", show the Range
        // header was ignored.
        QCOMPARE(ranged.size(), plain.size());
        QVERIFY(ranged.find("byteranges") == std::string::npos);
    }

    void loggedFieldsAreEscaped_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("a line feed, percent-encoded") << QByteArray("/talvoro.php%0aPOST%20/talvoro.php%20status=200");
        QTest::newRow("a terminal escape, percent-encoded") << QByteArray("/x%1b]0;title%07%1b[2J");
        QTest::newRow("a C1 control, percent-encoded") << QByteArray("/x%c2%9b31m");
        QTest::newRow("a raw escape") << QByteArray("/x\x1b[2J\x7f");
    }
    // Each target carries a control character, either raw or percent-encoded, into the one log
    // line written per request.
    void loggedFieldsAreEscaped()
    {
        QFETCH(QByteArray, target);
        QStringList lines;
        // Content-Length 0 makes a complete request with no body, so exactly one line is logged.
        const QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n";
        serveInProcess(request.toStdString(),
                       [&](const std::string& line) { lines.append(QString::fromStdString(line)); });
        QCOMPARE(lines.size(), 1);
        const QString line = lines.first();
        QVERIFY(line.endsWith(u'\n'));
        // The search stops before the final newline, which is the only control character allowed.
        // The ranges checked are C0 below 0x20, then DEL and C1 from 0x7f up to 0xa0.
        const auto control = std::find_if(line.begin(), line.end() - 1, [](QChar c) {
            return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0);
        });
        QVERIFY2(control == line.end() - 1, qPrintable(line));
        // Each row must leave a visible \x escape in the line, the percent-encoded ones included.
        QVERIFY2(line.contains(QStringLiteral("\\x")), qPrintable(line));
    }

    void branchFilters_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // 682 × "01|" plus "01" is 2046 + 2 = 2048 characters, the longest accepted branch filter.
        const QString longest = QStringLiteral("01|").repeated(682) + QStringLiteral("01");
        const QString rest = QStringLiteral(R"(","vendedores":"%","clientes":"%","valor":"%a%","tipo":"Venta",)"
                                            R"("inicio":"20240101","termino":"20240107")");
        for (const char* action :
             {"comboVendedoresSucursales", "consultaClientesSucursales", "consultaVentasX", "graficas"}) {
            const QString head = QStringLiteral(R"({"action":"%1","sucursales":")").arg(QLatin1String(action));
            // The same three lengths are tried on each action that takes `sucursales`: 2048, 2049,
            // and 90000 characters.
            QTest::addRow("%s, longest filter", action) << head + longest + rest + u'}' << 200;
            QTest::addRow("%s, one character more", action) << head + longest + u'|' + rest + u'}' << 400;
            QTest::addRow("%s, 90 KB", action) << head + QStringLiteral("01|").repeated(30000) + rest + u'}' << 400;
        }
    }
    void branchFilters()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        const Reply reply = Protocol(std::nullopt).handle(database, body.toStdString());
        QCOMPARE(reply.status, status);
        // The reply is JSON, so the field name quoted inside the message appears with its closing
        // quote escaped.
        if (status == 400)
            QVERIFY2(reply.body.find("\"sucursales\\\" es demasiado largo") != std::string::npos, reply.body.c_str());
    }

    void branchFilterItems()
    {
        // Blanks, repeats and empty items change nothing; codes stored with blanks still match.
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        // Returns salesperson codes in answer order. The lists are compared with order, so
        // `QCOMPARE` also checks that ordering does not depend on how the filter was written.
        const auto salespeople = [&](const std::string& filter) {
            QStringList codes;
            for (const Salesperson& s : database.salespeople(filter))
                codes.append(QString::fromStdString(s.code));
            return codes;
        };
        const QStringList both = salespeople("01|03");
        QVERIFY(!salespeople("01").isEmpty());
        QVERIFY(!salespeople("03").isEmpty());
        QCOMPARE(both.size(), salespeople("01").size() + salespeople("03").size());
        // Blanks around items, a repeat of 01, and empty items between and after the bars give the
        // same list as "01|03".
        QCOMPARE(salespeople(" 03 | 01 |01||"), both);
        // "%" selects every salesperson, and the seeded data has 40.
        QCOMPARE(salespeople("%").size(), 40);
        QVERIFY(salespeople("").isEmpty());
        // "01" and "03" match but "0" matches nothing, so items must equal whole codes rather than
        // prefixes.
        QVERIFY(salespeople("0").isEmpty());
    }

    // 2023 is there to compare with; from 2024 on the figures are the ones
    // the data set had before 2023 was added, to the order and the cent.
    void seededYears_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("termino");
        QTest::addColumn<double>("orders"); // -1: some
        QTest::addColumn<double>("sales");  // -1: some
        // The 2022 row expects rows present with 0. A missing row would read -1 from `value()`
        // below and fail.
        QTest::newRow("2022, before the data") << "20220101"
                                               << "20221231" << 0.0 << 0.0;
        QTest::newRow("2023, first week") << "20230101"
                                          << "20230107" << -1.0 << -1.0;
        QTest::newRow("2023, last day") << "20231231"
                                        << "20231231" << -1.0 << -1.0;
        QTest::newRow("1 January 2024") << "20240101"
                                        << "20240101" << 45.0 << 57097.50;
        QTest::newRow("January 2024") << "20240101"
                                      << "20240131" << 1711.0 << 2465577.71;
        QTest::newRow("2024 and 2025") << "20240101"
                                       << "20251231" << 41149.0 << 57473415.59;
    }
    void seededYears()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, termino);
        QFETCH(double, orders);
        QFETCH(double, sales);
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        const QString body = QStringLiteral(R"({"action":"consultaVentasX","sucursales":"%","vendedores":"%",)"
                                            R"("clientes":"%","inicio":"%1","termino":"%2"})")
                                 .arg(inicio, termino);
        const Reply reply = Protocol(std::nullopt).handle(database, body.toStdString());
        QCOMPARE(reply.status, 200);
        QHash<QString, double> totals;
        // Rows are keyed by trimmed "concepto", so padding around the label does not matter.
        for (const QJsonValue& row : QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))["ventas"].toArray())
            totals.insert(row["concepto"].toString().trimmed(), row["valor_total"].toDouble());
        // For the 2023 rows, `value()` with no default returns 0 for a missing row, so absence
        // fails the > 0 checks.
        if (orders < 0) {
            QVERIFY(totals.value(QStringLiteral("Pedidos")) > 0);
            QVERIFY(totals.value(QStringLiteral("Venta")) > 0);
        } else {
            // The default of -1 makes a missing row fail even where 0 is expected.
            QCOMPARE(totals.value(QStringLiteral("Pedidos"), -1), orders);
            QCOMPARE(totals.value(QStringLiteral("Venta"), -1), sales);
        }
    }

    // A client who bought through both channels is one client served, in the count and in the average.
    void totalsCountClientsOnce_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("termino");
        QTest::addColumn<QString>("clientes");
        QTest::newRow("January 2024, everyone") << "20240101"
                                                << "20240131"
                                                << "%";
        QTest::newRow("one day of 2023") << "20230315"
                                         << "20230315"
                                         << "%";
        QTest::newRow("two clients, all of 2024") << "20240101"
                                                  << "20241231"
                                                  << "10001|10002";
        QTest::newRow("before the data") << "20220101"
                                         << "20220131"
                                         << "%";
    }
    void totalsCountClientsOnce()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, termino);
        QFETCH(QString, clientes);
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        const QString body = QStringLiteral(R"({"action":"consultaVentasX","sucursales":"%","vendedores":"%",)"
                                            R"("clientes":"%1","inicio":"%2","termino":"%3"})")
                                 .arg(clientes, inicio, termino);
        const Reply reply = Protocol(std::nullopt).handle(database, body.toStdString());
        QCOMPARE(reply.status, 200);
        QHash<QString, QJsonObject> rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))["ventas"].toArray())
            rows.insert(row["concepto"].toString().trimmed(), row.toObject());
        const QJsonObject served = rows.value(QStringLiteral("Clientes atendidos"));

        // The count straight from the orders, with SQL of the test's own.
        sqlite3* db = nullptr;
        // The database is opened read-only beside the server, which is still running.
        QCOMPARE(sqlite3_open_v2(server_.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        // The yyyyMMdd inputs become ISO dates, e.g. 20240131 becomes 2024-01-31, for comparison
        // with `fecha`. Any `clientes` value other than "%" adds the two-client clause.
        const QString sql = QStringLiteral("SELECT count(DISTINCT cliente) FROM pedidos WHERE fecha BETWEEN '%1' AND "
                                           "'%2'%3")
                                .arg(QDate::fromString(inicio, QStringLiteral("yyyyMMdd")).toString(Qt::ISODate),
                                     QDate::fromString(termino, QStringLiteral("yyyyMMdd")).toString(Qt::ISODate),
                                     clientes == u'%' ? QString() : QStringLiteral(" AND cliente IN (10001, 10002)"));
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        // The distinct count taken straight from the orders is the figure "Clientes atendidos"
        // must equal.
        const double distinct = double(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);

        QCOMPARE(served["valor_total"].toDouble(), distinct);
        // A client who bought through both channels is counted in each channel's column, so their
        // sum may exceed the distinct total but never fall short of it.
        QVERIFY(distinct <= served["valor_app"].toDouble() + served["valor_tradicional"].toDouble());
        const double sales = rows.value(QStringLiteral("Venta"))["valor_total"].toDouble();
        // Rounded to cents: sales of 1000 over 3 clients gives 333.333…, rounded to 333.33. With
        // no clients, as before the data, it is 0 instead of a division by zero.
        const double perClient = distinct ? std::round(sales / distinct * 100) / 100 : 0;
        QCOMPARE(rows.value(QStringLiteral("Venta por cliente"))["valor_total"].toDouble(), perClient);
    }

    // The search finds a client by name, trade name or code, whatever the case and the accents.
    void clientSearch_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("sameAs");   // finds exactly what this finds; empty: no comparison
        QTest::addColumn<QString>("everyOne"); // each found client's name, trade name or code holds it
        QTest::newRow("without accents") << "%perez%"
                                         << "%Pérez%"
                                         << "pérez";
        QTest::newRow("capitals") << "%PÉREZ%"
                                  << "%Pérez%"
                                  << "pérez";
        QTest::newRow("capitals without accents") << "%MUNOZ%"
                                                  << "%Muñoz%"
                                                  << "muñoz";
        QTest::newRow("an accent the name lacks") << "%garcía%"
                                                  << "%García%"
                                                  << "garcía";
        QTest::newRow("a trade name") << "%abarrotes%" << QString() << "abarrotes";
        QTest::newRow("a trade name with its accent") << "%miscelanea%"
                                                      << "%Miscelánea%"
                                                      << "miscelánea";
        QTest::newRow("a code") << "%10001%" << QString() << "10001";
    }
    void clientSearch()
    {
        QFETCH(QString, valor);
        QFETCH(QString, sameAs);
        QFETCH(QString, everyOne);
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        // Each found client becomes "code|name|trade name", with an empty trade name when none is
        // stored. The containment and equality checks below run on these strings.
        const auto search = [&](const QString& text) {
            QStringList found;
            for (const Client& c : database.clients("%", text.toStdString()))
                found << QString::number(c.code) + u'|' + QString::fromStdString(c.name) + u'|'
                        + QString::fromStdString(c.tradeName.value_or(""));
            return found;
        };
        const QStringList found = search(valor);
        QVERIFY(!found.isEmpty());
        // Where `everyOne` carries an accent the search text lacks, e.g. "pérez" for "%perez%",
        // this passes only if accent-free search found the accented names.
        for (const QString& client : found)
            QVERIFY2(client.contains(everyOne, Qt::CaseInsensitive), qPrintable(client));
        // Same clients in the same order as the spelling the data holds.
        if (!sameAs.isEmpty())
            QCOMPARE(found, search(sameAs));
    }

    void jsonShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        // `nested(16)` gives the envelope plus 15 brackets, 16 levels. `nested(17)` gives 17 and
        // is refused.
        const auto nested = [](int depth) {
            // The envelope is the first level.
            return "{\"action\":\"\",\"x\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
        };
        const auto keys = [](int count) {
            QByteArray body = "{\"action\":\"\"";
            // Keys 1 through count-1 plus "action" make `count` keys, so `keys(256)` has exactly
            // 256.
            for (int i = 1; i < count; ++i)
                body += ",\"" + QByteArray::number(i) + "\":0";
            return body + '}';
        };
        const QByteArray tooDeep("anida más de 16 niveles");
        const QByteArray tooMany("tiene más de 256 claves");
        // Rows pass at each limit and fail at one past it, for both depth and key count.
        QTest::newRow("16 levels") << nested(16) << 200 << QByteArray();
        QTest::newRow("17 levels") << nested(17) << 400 << tooDeep;
        // A bare megabyte of '[' with no envelope must still be refused for depth rather than with
        // another error.
        QTest::newRow("1 MiB of brackets") << QByteArray(1 << 20, '[') << 400 << tooDeep;
        // Brackets, an escaped quote and "[{" inside a string value are text, not nesting.
        QTest::newRow("brackets inside a text")
            << "{\"action\":\"\",\"x\":\"" + QByteArray(100, '[') + "\\\"[{\"}" << 200 << QByteArray();
        QTest::newRow("256 keys") << keys(256) << 200 << QByteArray();
        QTest::newRow("257 keys") << keys(257) << 400 << tooMany;
        QTest::newRow("130,000 keys") << keys(130000) << 400 << tooMany;
        QTest::newRow("colons inside a text")
            << "{\"action\":\"\",\"x\":\"" + QByteArray(1000, ':') + "\"}" << 200 << QByteArray();
        // If the first "action" counted, comboSucursales would answer with a non-empty body. The
        // empty probe answer shows the last one won.
        QTest::newRow("a repeated key: the last counts")
            << QByteArray(R"({"action":"comboSucursales","action":""})") << 200 << QByteArray();
    }
    void jsonShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        const Reply reply = Protocol(std::nullopt).handle(database, body.toStdString());
        QCOMPARE(reply.status, status);
        // Action "" is the probe, whose answer body is empty; every 200 row reaches it.
        if (status == 200)
            QVERIFY2(reply.body.empty(), reply.body.c_str()); // the probe's answer
        else
            QVERIFY2(reply.body.find(error.toStdString()) != std::string::npos, reply.body.c_str());
    }

    void cipherSuites_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("TLS 1.2, ECDHE with AES-GCM")
            << QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256") << int(QSsl::TlsV1_2) << true;
        QTest::newRow("TLS 1.2, ECDHE with ChaCha20-Poly1305")
            << QStringLiteral("ECDHE-ECDSA-CHACHA20-POLY1305") << int(QSsl::TlsV1_2) << true;
        QTest::newRow("TLS 1.2, CBC with SHA-1")
            << QStringLiteral("ECDHE-ECDSA-AES128-SHA") << int(QSsl::TlsV1_2) << false;
        QTest::newRow("TLS 1.2, CBC with SHA-384")
            << QStringLiteral("ECDHE-ECDSA-AES256-SHA384") << int(QSsl::TlsV1_2) << false;
        // No cipher is named for TLS 1.3, so the defaults are offered and only the version is
        // pinned.
        QTest::newRow("TLS 1.3") << QString() << int(QSsl::TlsV1_3) << true;
    }
    void cipherSuites()
    {
        QFETCH(QString, cipher);
        QFETCH(int, protocol);
        QFETCH(bool, accepted);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // `TlsV1_2` and `TlsV1_3` each allow that one version only, so the server cannot settle on
        // the other.
        configuration.setProtocol(QSsl::SslProtocol(protocol));
        if (!cipher.isEmpty()) {
            const QSslCipher offered(cipher);
            // An unknown name gives a null cipher. Without this check a refused row could pass
            // just because nothing usable was offered.
            QVERIFY2(!offered.isNull(), qPrintable(cipher));
            // Offering a single suite means an accepted handshake can only have used that suite.
            configuration.setCiphers({offered});
        }
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslSocket socket;
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port_));
        // The handshake must succeed exactly for the accepted rows and fail for the others.
        QCOMPARE(socket.waitForEncrypted(5000), accepted);
        // An accepted TLS 1.2 connection must report the suite that was offered.
        if (accepted && !cipher.isEmpty())
            QCOMPARE(socket.sessionCipher().name(), cipher);
    }

private:
    struct Served {
        std::string written;
        // The result of the last `serve` call. It stays true when the bytes ran out on a
        // connection that would still be read.
        bool keptAlive = false; // would read another request
    };
    // One connection's bytes through the request handling in this process,
    // reading the test server's database.
    Served serveInProcess(const std::string& bytes, RequestHandling::LogSink log = {})
    {
        // Opened per call and used by reference through the lambda below, so it must outlive
        // `handling`, which it does within this function.
        DemoDatabase database(server_.databasePath().toStdString(), DemoDatabase::Mode::ReadOnly);
        const Protocol protocol(std::nullopt);
        RequestHandling handling(protocol, [&]() -> DemoDatabase& { return database; });
        // The log sink is attached only when one was passed.
        if (log)
            handling.logRequests(std::move(log));
        MemoryStream stream(bytes);
        Served served;
        // `serve` is called once per request until it says the connection ends or the bytes run
        // out. For two pipelined probes that means two calls, the last returning true.
        while ((served.keptAlive = handling.serve(stream, false)) && !stream.exhausted()) {
        }
        // Everything the handling wrote back, pipelined answers in order, read after the loop
        // ends.
        served.written = stream.written();
        return served;
    }

    DemoServer server_;
    int port_ = 0;
};

// "load" as the first argument runs the flood and latency checks; without it, the rest.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    const bool load = argc > 1 && qstrcmp(argv[1], "load") == 0;
    // Only one test object runs per process, so ctest can run the slow checks as an entry of their
    // own.
    if (load) {
        // The program name is copied over "load" and the array is passed from index 1. "prog load
        // -v2" reaches `qExec` as "prog -v2" with a count of 2.
        argv[1] = argv[0];
        TstDemoBackendLoad test;
        return QTest::qExec(&test, argc - 1, argv + 1);
    }
    TstDemoBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demo_backend.moc"
