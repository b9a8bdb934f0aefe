/*
 * Carries httplib's reads and writes over one TLS connection on a non-blocking socket. Each
 * SSL_read or SSL_write goes through retry, which polls the socket for whichever direction OpenSSL
 * asks for. It gives up at a deadline. All reads share one deadline, replaced per request through
 * setReadDeadline. Each write gets a fresh deadline of now plus the write timeout.
 */
#include "tls_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        // Rounding up keeps a deadline that is under a millisecond away from polling with 0 and
        // spinning: 0.4 ms left waits 1 ms. The clamp fits poll's int argument.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (n > 0)
            return true;
        // An interrupted poll loops and recomputes the time left.
        if (n < 0 && errno != EINTR)
            return true;
    }
}

template <class Call> int TlsStream::retry(Call call, Clock::time_point deadline) const
{
    for (;;) {
        // Emptying OpenSSL's error queue first lets SSL_get_error judge only this call's result.
        ERR_clear_error();
        const int n = call();
        if (n > 0)
            return n;
        switch (SSL_get_error(m_ssl, n)) {
        // The wait follows what OpenSSL reports, not the call's own direction, since either call
        // may need the other direction.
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

bool TlsStream::is_readable() const
{
    // Bytes OpenSSL has already decrypted do not show on the socket, so polling alone could wait
    // even though a read would succeed.
    return SSL_pending(m_ssl) > 0 || waitFor(m_fd, POLLIN, m_readDeadline);
}

bool TlsStream::is_writable() const
{
    return waitFor(m_fd, POLLOUT, Clock::now() + m_writeTimeout);
}

ssize_t TlsStream::read(char *ptr, size_t size)
{
    // SSL_read takes an int length. Capping larger requests just yields a shorter read.
    const int length = static_cast<int>(std::min<size_t>(size, INT_MAX));
    return retry([&] { return SSL_read(m_ssl, ptr, length); }, m_readDeadline);
}

ssize_t TlsStream::write(const char *ptr, size_t size)
{
    const int length = static_cast<int>(std::min<size_t>(size, INT_MAX));
    return retry([&] { return SSL_write(m_ssl, ptr, length); }, Clock::now() + m_writeTimeout);
}

void TlsStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip = m_address;
    port = m_port;
}

void TlsStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
    // If either lookup fails, the defaults give an empty address and port 0.
    if (getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
        getnameinfo(reinterpret_cast<sockaddr *>(&addr), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV);
    ip = host;
    port = std::atoi(service);
}
