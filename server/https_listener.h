// The demo backend's HTTPS front: accepts connections, speaks TLS and hands
// each request to RequestHandling, with limits that keep slow or greedy
// clients from starving the others.
//
// httplib's own server (0.11) bounds each read, not a whole request: a client
// dripping a byte every few seconds, before or after the TLS handshake, holds
// a worker for as long as it likes, and its pool and listen backlog are fixed
// when the library is built. Here every read of a request waits at most until
// that request's deadline, so headers and body arrive in time or the
// connection is closed. A connection waiting for its first or next request,
// or for the client's next flight of the TLS handshake, holds no worker: one
// poll loop watches them all and hands a connection to a worker when its
// bytes arrive. A worker takes the handshake one step at a time and never
// waits for the client in between.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

class RequestHandling;

struct ListenerLimits {
    // From accepting the connection (the handshake included) to the end of
    // the first request's body; for later requests on the connection, from
    // their first byte.
    std::chrono::milliseconds requestDeadline{5000};
    // Idle wait for the next request on a kept-alive connection.
    std::chrono::milliseconds keepAliveIdle{5000};
    // How long a worker waits for a next request itself before handing the
    // connection to the poll loop: a client asking back to back is served
    // on without the hand-over, and an idle one holds a worker no longer.
    std::chrono::milliseconds keepAliveLinger{2};
    // Longest wait for the client to take more of an answer.
    std::chrono::milliseconds writeTimeout{5000};
    std::size_t requestsPerConnection = 100;
    std::size_t workers = 128;
    int backlog = 512;
    // Open connections from one client address; more are closed at once.
    // Half the pool, so one address never takes every busy worker.
    std::size_t connectionsPerAddress = 64;
    // Open connections in all are bounded by the descriptors left once
    // these are kept aside: per worker, its database connection (the file
    // and its WAL, and one spare), and for the process itself (the shared
    // memory, the seeding connection, the standard streams and the like).
    std::size_t descriptorsPerWorker = 3;
    std::size_t descriptorReserve = 64;
};

class HttpsListener {
public:
    HttpsListener(RequestHandling &handling, const std::string &certFile, const std::string &keyFile,
                  ListenerLimits limits = {});
    ~HttpsListener();
    HttpsListener(const HttpsListener &) = delete;
    HttpsListener &operator=(const HttpsListener &) = delete;

    // Empty when the certificate and key loaded, else what went wrong.
    const std::string &error() const { return m_error; }

    // Listens on host:port (0 picks a free port); the port, or -1.
    int bind(const std::string &host, int port);
    // Accepts and serves until stop(); false when it could not run. Raises
    // the soft limit of open files to the hard one first.
    bool run();
    // Safe from any thread: ends run(), closing every connection.
    void stop();

private:
    struct Connection {
        int fd = -1;
        std::string address;
        int port = 0;
        std::chrono::steady_clock::time_point accepted;
        SSL *ssl = nullptr; // from its first turn with a worker
        std::size_t served = 0;
        // While the poll loop holds it: until when, and whether it waits to
        // write (the handshake's answer did not fit) rather than to read.
        std::chrono::steady_clock::time_point idleUntil;
        bool waitsToWrite = false;
    };
    using ConnectionPtr = std::unique_ptr<Connection>;

    void pollLoop();
    // Adds new connections to idle; false when out of descriptors.
    bool accept(std::vector<ConnectionPtr> &idle);
    void work();
    // Takes the handshake a step further, then serves the connection's
    // requests while they come. True when it goes back to the poll loop,
    // which waits for its events until its idle time ends.
    bool serve(Connection &connection);
    void finish(ConnectionPtr connection);
    void wake();

    RequestHandling &m_handling;
    const ListenerLimits m_limits;
    SSL_CTX *m_tls = nullptr;
    std::string m_error;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1}; // wakes the poll loop: stop(), or a connection handed back
    std::size_t m_maxConnections = 0;

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<ConnectionPtr> m_queue;               // requests arrived, waiting for a worker
    std::vector<ConnectionPtr> m_handedBack;         // kept alive, for the poll loop to watch
    std::map<std::string, std::size_t> m_perAddress; // open connections, wherever they are
    std::size_t m_open = 0;
    std::set<int> m_serving; // sockets a worker holds, shut down by stop()
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
