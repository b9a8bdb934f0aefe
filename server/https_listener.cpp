/*
 * Serves HTTPS with one poll-loop thread and a pool of worker threads that share a mutex-guarded
 * queue. run() sizes the connection cap from the file limit, starts the workers and runs
 * pollLoop(), which accepts sockets and watches every connection not being served. When a watched
 * socket shows an event, the connection moves to m_queue; a worker pops it and serve() either
 * advances its TLS handshake or answers its requests. The connection then comes back through
 * m_handedBack plus a byte on the wake pipe, or finish() closes it. bind() must succeed and
 * m_error must be empty before run() serves; stop() ends it from any thread.
 */
#include "https_listener.h"

#include "request_handling.h"
#include "tls_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Appends only the earliest error still queued for this thread, if there is one, as "what:
// detail"; later entries stay on OpenSSL's queue.
std::string tlsError(const char *what)
{
    std::string text = what;
    if (const unsigned long code = ERR_get_error()) {
        char detail[256];
        ERR_error_string_n(code, detail, sizeof detail);
        text += std::string(": ") + detail;
    }
    return text;
}

} // namespace

// Each setup step runs only if the ones before it succeeded, and the first failure's message lands
// in m_error, which run() checks before serving. The key must be PEM and must match the loaded
// certificate. m_tls may stay allocated on failure and is freed by the destructor.
HttpsListener::HttpsListener(RequestHandling &handling, const std::string &certFile, const std::string &keyFile,
                             ListenerLimits limits)
    : m_handling(handling), m_limits(limits)
{
    m_tls = SSL_CTX_new(TLS_server_method());
    if (!m_tls) {
        m_error = tlsError("cannot create the TLS context");
        return;
    }
    SSL_CTX_set_min_proto_version(m_tls, TLS1_2_VERSION);
    // Compression and renegotiation are off, and the server's own cipher order wins over the
    // client's.
    SSL_CTX_set_options(m_tls, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // TLS 1.2 with forward-secret AEAD suites only; TLS 1.3 has nothing else.
    if (SSL_CTX_set_cipher_list(m_tls, "ECDHE+AESGCM:ECDHE+CHACHA20") != 1)
        m_error = tlsError("cannot set the cipher suites");
    else if (SSL_CTX_use_certificate_chain_file(m_tls, certFile.c_str()) != 1)
        m_error = tlsError(("cannot load certificate " + certFile).c_str());
    else if (SSL_CTX_use_PrivateKey_file(m_tls, keyFile.c_str(), SSL_FILETYPE_PEM) != 1
             || SSL_CTX_check_private_key(m_tls) != 1)
        m_error = tlsError(("cannot load key " + keyFile).c_str());
}

// stop() comes first so any worker still waiting on m_queued returns. After a completed run() the
// worker list is already empty, and only descriptors and the TLS context remain to free.
HttpsListener::~HttpsListener()
{
    stop();
    for (std::thread &worker : m_workers)
        if (worker.joinable())
            worker.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
    SSL_CTX_free(m_tls);
}

// IPv4 only: host must be a numeric dotted address, since inet_pton does no name lookup. The wake
// pipe is created here too. The port is read back with getsockname, so asking for 0 returns the
// number the kernel picked.
int HttpsListener::bind(const std::string &host, int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); // accept never blocks
    if (fd < 0)
        return -1;
    // No SO_REUSEPORT: a second server on the port must fail, not share it.
    const int yes = 1;
    // SO_REUSEADDR lets a restarted server bind while the previous one's connections sit in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, m_limits.backlog) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0
        || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    m_listenFd = fd;
    return ntohs(addr.sin_port);
}

bool HttpsListener::run()
{
    if (m_listenFd < 0 || !m_error.empty())
        return false;
    // Raises the soft descriptor limit to the hard one, then reads it back so files holds the
    // limit in force even if setrlimit failed.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    // Descriptors set aside for workers and the process; the rest bound open connections. With the
    // defaults, 128 × 3 + 64 = 448 are kept, so a limit of 1024 allows 576 connections and a limit
    // of 256 falls back to 16.
    const std::size_t kept = m_limits.workers * m_limits.descriptorsPerWorker + m_limits.descriptorReserve;
    // An unlimited limit counts as 2^20 descriptors.
    const rlim_t available = files.rlim_cur == RLIM_INFINITY ? rlim_t(1) << 20 : files.rlim_cur;
    constexpr std::size_t kFewest = 16; // under a limit too low for the workers, serve a few still
    m_maxConnections = available > kept + kFewest ? static_cast<std::size_t>(available - kept) : kFewest;

    for (std::size_t i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { work(); });
    pollLoop();

    // pollLoop returns on stop() or on a failed poll, so m_stopping is set here as well, letting
    // workers exit in the second case. The queue is taken before the join, and hand-backs after
    // it, once no worker can touch them. Each connection is closed through finish() so the
    // counters stay right.
    std::deque<ConnectionPtr> waiting;
    std::vector<ConnectionPtr> handedBack;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        waiting.swap(m_queue);
    }
    m_queued.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    {
        std::lock_guard lock(m_mutex);
        handedBack.swap(m_handedBack);
    }
    for (ConnectionPtr &connection : waiting)
        finish(std::move(connection));
    for (ConnectionPtr &connection : handedBack)
        finish(std::move(connection));
    return true;
}

// The first call sets m_stopping; later calls return at once. Sockets a worker is serving are shut
// down under the mutex, so blocked TLS reads and writes fail now rather than at their deadlines.
// No descriptor can be closed and reused in between, since work() erases it from m_serving first.
void HttpsListener::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
        for (int fd : m_serving)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_queued.notify_all();
    // The pipe byte wakes poll() so pollLoop sees m_stopping without waiting for its timeout.
    wake();
}

void HttpsListener::wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1); // a full pipe wakes it as well
    }
}

void HttpsListener::pollLoop()
{
    std::vector<ConnectionPtr> idle; // waiting for their first or next request
    std::vector<pollfd> fds;
    // Default-constructed, this is the clock's epoch, so accepting starts at once.
    Clock::time_point acceptPausedUntil;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            for (ConnectionPtr &connection : m_handedBack)
                idle.push_back(std::move(connection));
            m_handedBack.clear();
        }

        const bool accepting = Clock::now() >= acceptPausedUntil;
        // Slot 0 is the wake pipe and slot 1 the listening socket, set to -1 while accepting is
        // paused so poll() skips it. idle[i] sits at slot i + 2.
        fds.assign({{m_wake[0], POLLIN, 0}, {accepting ? m_listenFd : -1, POLLIN, 0}});
        // The timeout is the earliest idle deadline or, while paused, the moment accepting
        // resumes. With neither, poll waits until woken.
        auto nearest = accepting ? Clock::time_point::max() : acceptPausedUntil;
        for (const ConnectionPtr &connection : idle) {
            fds.push_back({connection->fd, static_cast<short>(connection->waitsToWrite ? POLLOUT : POLLIN), 0});
            nearest = std::min(nearest, connection->idleUntil);
        }
        int timeout = -1;
        if (nearest != Clock::time_point::max()) {
            // Rounded up so poll does not return just short of a deadline and spin: 2.3 ms left
            // waits 3 ms, and a passed deadline gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        // An interrupted poll retries. Any other error ends the loop, and run() then closes
        // everything.
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }

        if (fds[0].revents) {
            // Drained fully so a leftover byte does not make the next poll return at once.
            char drained[256];
            while (::read(m_wake[0], drained, sizeof drained) > 0) {
            }
        }

        // Connections whose bytes arrived go to the workers; silent ones past their time are closed.
        const auto now = Clock::now();
        std::vector<ConnectionPtr> ready;
        std::size_t kept = 0;
        // Compacts idle in place and keeps its order. Any event, a hang-up or error included,
        // sends a connection to the workers; an expired one is closed; the rest move down. With A,
        // B, C and only B ready, B goes out, A stays at 0 and C moves to 1.
        for (std::size_t i = 0; i < idle.size(); ++i) {
            if (fds[i + 2].revents)
                ready.push_back(std::move(idle[i]));
            else if (now >= idle[i]->idleUntil)
                finish(std::move(idle[i]));
            else if (kept == i)
                ++kept;
            else
                idle[kept++] = std::move(idle[i]);
        }
        idle.resize(kept);
        if (!ready.empty()) {
            {
                std::lock_guard lock(m_mutex);
                for (ConnectionPtr &connection : ready)
                    m_queue.push_back(std::move(connection));
            }
            // One arrival wakes one worker; several wake them all.
            if (ready.size() == 1)
                m_queued.notify_one();
            else
                m_queued.notify_all();
        }

        // Accepting runs after the idle list is pruned; only running out of descriptors or memory
        // pauses it for 50 ms.
        if (fds[1].revents && !accept(idle))
            acceptPausedUntil = now + std::chrono::milliseconds(50); // out of descriptors: let some close
    }
    for (ConnectionPtr &connection : idle)
        finish(std::move(connection));
}

bool HttpsListener::accept(std::vector<ConnectionPtr> &idle)
{
    // At most 64 accepts per pass, so a burst of new connections cannot starve the idle ones. The
    // socket is nonblocking, so an empty backlog ends the pass early with true.
    for (int n = 0; n < 64; ++n) {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return !(errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->accepted = Clock::now();
        // A new connection has until its first request's deadline to start it.
        connection->idleUntil = connection->accepted + m_limits.requestDeadline;
        // These defaults leave an empty address and port 0 if getnameinfo fails.
        char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
        getnameinfo(reinterpret_cast<sockaddr *>(&addr), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV);
        connection->address = host;
        connection->port = std::atoi(service);
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes); // headers and body go out in separate writes

        bool fromAddress = false, inAll = false;
        {
            std::lock_guard lock(m_mutex);
            // operator[] creates a zero entry for a new address. If the connection is refused and
            // nothing else from there is open, the entry is erased again. Both limits compare
            // counts taken before this connection.
            std::size_t &open = m_perAddress[connection->address];
            fromAddress = open >= m_limits.connectionsPerAddress;
            inAll = m_open >= m_maxConnections;
            if (!fromAddress && !inAll) {
                ++open;
                ++m_open;
            } else if (open == 0) {
                m_perAddress.erase(connection->address);
            }
        }
        if (fromAddress)
            std::fprintf(stderr, "refused a connection from %s: %zu already open from there\n", host,
                         m_limits.connectionsPerAddress);
        else if (inAll)
            std::fprintf(stderr, "refused a connection from %s: %zu already open in all\n", host, m_maxConnections);
        // Refused connections are closed before any TLS, with no counter changed.
        if (fromAddress || inAll)
            ::close(fd);
        else
            idle.push_back(std::move(connection));
    }
    return true;
}

void HttpsListener::work()
{
    for (;;) {
        ConnectionPtr connection;
        {
            std::unique_lock lock(m_mutex);
            // Sleeps until stop or a queued connection; once stopping, it leaves the queue for
            // run() to close.
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            connection = std::move(m_queue.front());
            m_queue.pop_front();
            // Registered under the same lock, so stop() can shut the socket down while serve()
            // blocks on it.
            m_serving.insert(connection->fd);
        }
        const bool waits = serve(*connection);
        {
            // Out of the set before closing, so stop() never shuts down a reused descriptor.
            std::lock_guard lock(m_mutex);
            m_serving.erase(connection->fd);
            // A waiting connection goes back to the poll loop unless stopping, in which case it is
            // closed here. Moving it leaves connection null, which picks wake() over finish().
            if (waits && !m_stopping)
                m_handedBack.push_back(std::move(connection));
        }
        if (connection)
            finish(std::move(connection));
        else
            wake();
    }
}

bool HttpsListener::serve(Connection &connection)
{
    // Until its first request ends, a connection's time runs from its acceptance.
    const Clock::time_point firstDeadline = connection.accepted + m_limits.requestDeadline;
    // Records which direction the poll loop watches and until when; true means hand back.
    const auto waitInPollLoop = [&connection](bool toWrite, Clock::time_point until) {
        connection.waitsToWrite = toWrite;
        connection.idleUntil = until;
        return true;
    };
    // The SSL object is made on the first turn and stays with the connection across hand-backs
    // until finish().
    if (!connection.ssl) {
        connection.ssl = SSL_new(m_tls);
        if (!connection.ssl || SSL_set_fd(connection.ssl, connection.fd) != 1)
            return false;
    }
    if (!SSL_is_init_finished(connection.ssl)) {
        // As far as the client's bytes go, then back to the poll loop: a
        // client that falls silent mid-handshake holds no worker.
        ERR_clear_error();
        // On the nonblocking socket, SSL_accept stops with WANT_READ or WANT_WRITE when it needs
        // the client. The poll loop then watches that direction until the first deadline; any
        // other error closes the connection.
        const int done = SSL_accept(connection.ssl);
        if (done <= 0) {
            const int error = SSL_get_error(connection.ssl, done);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return false;
            return waitInPollLoop(error == SSL_ERROR_WANT_WRITE, firstDeadline);
        }
    }
    // A request already read into TLS's buffer would never wake the poll loop.
    const auto requestWaiting = [&] {
        // Bytes TLS has already decrypted count as a waiting request; otherwise the socket gets a
        // wait of keepAliveLinger.
        return SSL_has_pending(connection.ssl)
            || waitFor(connection.fd, POLLIN, Clock::now() + m_limits.keepAliveLinger);
    };
    // If the handshake finished this turn but no request bytes have arrived, the connection goes
    // back under the same first deadline.
    if (connection.served == 0 && !requestWaiting())
        return waitInPollLoop(false, firstDeadline);

    // The first request's reads end at the acceptance-based deadline; a later turn gets a fresh
    // requestDeadline from now. Example: accepted at t, handshake done at t + 1 s, the first
    // request must be in by t + 5 s.
    TlsStream stream(connection.fd, connection.ssl, connection.address, connection.port,
                     connection.served == 0 ? firstDeadline : Clock::now() + m_limits.requestDeadline,
                     m_limits.writeTimeout);
    for (;;) {
        // served counts across turns; with the default of 100, the hundredth request is passed
        // last = true. A false result from m_handling.serve closes the connection.
        const bool last = ++connection.served >= m_limits.requestsPerConnection;
        if (!m_handling.serve(stream, last))
            return false;
        // No next request within the linger: the connection idles in the poll loop for
        // keepAliveIdle.
        if (!requestWaiting())
            return waitInPollLoop(false, Clock::now() + m_limits.keepAliveIdle);
        // The next request's bytes are already here, so its deadline runs from now.
        stream.setReadDeadline(Clock::now() + m_limits.requestDeadline);
    }
}

void HttpsListener::finish(ConnectionPtr connection)
{
    // close_notify is sent only after a completed handshake; a half-done one is just freed.
    if (connection->ssl) {
        if (SSL_is_init_finished(connection->ssl))
            SSL_shutdown(connection->ssl); // close_notify, without waiting for the peer's
        SSL_free(connection->ssl);
    }
    // Bytes the client sent that were never read would make close() reset
    // the connection, and the client could lose the answer still on its way.
    char discarded[4096];
    // At most 16 nonblocking reads of 4096 bytes (64 KiB), so a client that keeps sending cannot
    // hold up the close.
    for (int n = 0; n < 16 && ::recv(connection->fd, discarded, sizeof discarded, MSG_DONTWAIT) > 0; ++n) {
    }
    ::close(connection->fd);

    std::lock_guard lock(m_mutex);
    // Every connection reaching here was counted in accept(), so both counts drop. An address
    // whose count reaches zero leaves the map.
    --m_open;
    const auto it = m_perAddress.find(connection->address);
    if (it != m_perAddress.end() && --it->second == 0)
        m_perAddress.erase(it);
}
