#include "https_listener.h"

#include "request_handling.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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

// Waits until the socket is ready for events or the deadline passes; false on
// the deadline. A hung-up or failed socket counts as ready: the next read or
// write reports it.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true;
    }
}

// One TLS connection as httplib's stream. Reads wait no later than the
// current request's deadline, writes at most the write timeout each.
class TlsStream final : public httplib::Stream {
public:
    TlsStream(int fd, SSL *ssl, const std::string &address, int port, Clock::time_point readDeadline,
              std::chrono::milliseconds writeTimeout)
        : m_fd(fd), m_ssl(ssl), m_address(address), m_port(port), m_readDeadline(readDeadline),
          m_writeTimeout(writeTimeout)
    {
    }

    void setReadDeadline(Clock::time_point deadline) { m_readDeadline = deadline; }

    bool handshake()
    {
        return retry([this] { return SSL_accept(m_ssl); }, m_readDeadline) > 0;
    }

    // True when a next request starts within the idle time.
    bool nextRequestWithin(std::chrono::milliseconds idle)
    {
        return SSL_pending(m_ssl) > 0 || waitFor(m_fd, POLLIN, Clock::now() + idle);
    }

    void close() { SSL_shutdown(m_ssl); } // close_notify, without waiting for the peer's

    bool is_readable() const override
    {
        return SSL_pending(m_ssl) > 0 || waitFor(m_fd, POLLIN, m_readDeadline);
    }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, Clock::now() + m_writeTimeout); }

    ssize_t read(char *ptr, size_t size) override
    {
        const int length = static_cast<int>(std::min<size_t>(size, INT_MAX));
        return retry([&] { return SSL_read(m_ssl, ptr, length); }, m_readDeadline);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        const int length = static_cast<int>(std::min<size_t>(size, INT_MAX));
        return retry([&] { return SSL_write(m_ssl, ptr, length); }, Clock::now() + m_writeTimeout);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_address;
        port = m_port;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
        if (getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            getnameinfo(reinterpret_cast<sockaddr *>(&addr), length, host, sizeof host, service, sizeof service,
                        NI_NUMERICHOST | NI_NUMERICSERV);
        ip = host;
        port = std::atoi(service);
    }
    socket_t socket() const override { return m_fd; }

private:
    // Runs a non-blocking TLS call until it succeeds, fails or the deadline
    // passes (-1); 0 on a clean end of the stream.
    template <class Call> int retry(Call call, Clock::time_point deadline) const
    {
        for (;;) {
            ERR_clear_error();
            const int n = call();
            if (n > 0)
                return n;
            switch (SSL_get_error(m_ssl, n)) {
            case SSL_ERROR_WANT_READ:
                if (!waitFor(m_fd, POLLIN, deadline))
                    return -1;
                break;
            case SSL_ERROR_WANT_WRITE:
                if (!waitFor(m_fd, POLLOUT, deadline))
                    return -1;
                break;
            case SSL_ERROR_ZERO_RETURN:
                return 0;
            default:
                return -1;
            }
        }
    }

    int m_fd;
    SSL *m_ssl;
    const std::string &m_address;
    int m_port;
    Clock::time_point m_readDeadline;
    std::chrono::milliseconds m_writeTimeout;
};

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
    SSL_CTX_set_options(m_tls, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(m_tls, certFile.c_str()) != 1)
        m_error = tlsError(("cannot load certificate " + certFile).c_str());
    else if (SSL_CTX_use_PrivateKey_file(m_tls, keyFile.c_str(), SSL_FILETYPE_PEM) != 1
             || SSL_CTX_check_private_key(m_tls) != 1)
        m_error = tlsError(("cannot load key " + keyFile).c_str());
}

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
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, m_limits.backlog) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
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
    for (std::size_t i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { work(); });
    accept();

    std::deque<Connection> waiting;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        waiting.swap(m_queue);
    }
    m_queued.notify_all();
    for (const Connection &connection : waiting) {
        ::close(connection.fd);
        release(connection);
    }
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    return true;
}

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
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    }
}

void HttpsListener::accept()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!fds[0].revents)
            continue;
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &length,
                               SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(nullptr, 0, 50); // out of descriptors: let workers close some
            continue;
        }
        Connection connection{fd, {}, 0, Clock::now()};
        char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
        getnameinfo(reinterpret_cast<sockaddr *>(&addr), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV);
        connection.address = host;
        connection.port = std::atoi(service);
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes); // headers and body go out in separate writes

        bool admitted = false;
        {
            std::lock_guard lock(m_mutex);
            std::size_t &open = m_perAddress[connection.address];
            if (!m_stopping && open < m_limits.connectionsPerAddress) {
                ++open;
                m_queue.push_back(connection);
                admitted = true;
            }
        }
        if (admitted) {
            m_queued.notify_one();
        } else {
            ::close(fd);
            std::fprintf(stderr, "refused a connection from %s: %zu already open\n", host,
                         m_limits.connectionsPerAddress);
        }
    }
}

void HttpsListener::work()
{
    for (;;) {
        Connection connection;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            connection = m_queue.front();
            m_queue.pop_front();
            m_serving.insert(connection.fd);
        }
        serve(connection);
        {
            // Out of the set before closing, so stop() never shuts down a reused descriptor.
            std::lock_guard lock(m_mutex);
            m_serving.erase(connection.fd);
        }
        ::close(connection.fd);
        release(connection);
    }
}

void HttpsListener::serve(const Connection &connection)
{
    SSL *ssl = SSL_new(m_tls);
    if (!ssl || SSL_set_fd(ssl, connection.fd) != 1) {
        SSL_free(ssl);
        return;
    }
    TlsStream stream(connection.fd, ssl, connection.address, connection.port,
                     connection.accepted + m_limits.requestDeadline, m_limits.writeTimeout);
    if (stream.handshake()) {
        for (std::size_t n = 0; n < m_limits.requestsPerConnection; ++n) {
            if (n > 0) {
                if (!stream.nextRequestWithin(m_limits.keepAliveIdle))
                    break;
                stream.setReadDeadline(Clock::now() + m_limits.requestDeadline);
            }
            bool closed = false;
            const bool last = n + 1 == m_limits.requestsPerConnection;
            if (!m_handling.process_request(stream, last, closed, {}) || closed)
                break;
        }
        stream.close();
    }
    SSL_free(ssl);
}

void HttpsListener::release(const Connection &connection)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_perAddress.find(connection.address);
    if (it != m_perAddress.end() && --it->second == 0)
        m_perAddress.erase(it);
}
