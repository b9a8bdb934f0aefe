// One TLS connection as httplib's stream, over a non-blocking socket, with
// every read and write bounded in time.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <string>

// Waits until the socket is ready for events (poll's) or the deadline passes;
// false on the deadline. A hung-up or failed socket counts as ready: the next
// read or write reports it.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline);

// Reads wait no later than the current request's deadline, writes at most the
// write timeout each.
class TlsStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    TlsStream(int fd, SSL *ssl, const std::string &address, int port, Clock::time_point readDeadline,
              std::chrono::milliseconds writeTimeout)
        : m_fd(fd), m_ssl(ssl), m_address(address), m_port(port), m_readDeadline(readDeadline),
          m_writeTimeout(writeTimeout)
    {
    }

    void setReadDeadline(Clock::time_point deadline) { m_readDeadline = deadline; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_fd; }

private:
    // Runs a non-blocking TLS call until it succeeds, fails or the deadline
    // passes (-1); 0 on a clean end of the stream.
    template <class Call> int retry(Call call, Clock::time_point deadline) const;

    int m_fd;
    SSL *m_ssl;
    const std::string &m_address;
    int m_port;
    Clock::time_point m_readDeadline;
    std::chrono::milliseconds m_writeTimeout;
};
