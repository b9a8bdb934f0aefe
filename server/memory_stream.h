// One connection's bytes in memory, for driving RequestHandling without a
// socket: reads take the input, writes are kept.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// A fixed input feeds httplib's reads and every write is appended to written(). There is no
// socket, so socket() reports INVALID_SOCKET and both address pairs are fixed values.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view input) : m_input(input) { }

    const std::string &written() const { return m_written; }
    bool exhausted() const { return m_input.empty(); }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    // Copies as much as is left, and returns 0 once the input is used up, which a reader takes as
    // the end of the stream.
    ssize_t read(char *ptr, size_t size) override
    {
        size = std::min(size, m_input.size());
        std::memcpy(ptr, m_input.data(), size);
        m_input.remove_prefix(size);
        return static_cast<ssize_t>(size);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        m_written.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 50000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8443;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    // A view only: the caller's buffer must outlive the stream.
    std::string_view m_input;
    std::string m_written;
};
