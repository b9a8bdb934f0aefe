#include "request_handling.h"

#include "protocol.h"
#include "request_framing.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr const char *kJsonType = "application/json; charset=utf-8";
const char *const kPaths[] = {"/phpapi/talvoro.php", "/talvoro.php"};

// Per-request log data. httplib runs routing, handler and logger for one
// request on the same thread.
struct RequestLog {
    std::optional<std::chrono::steady_clock::time_point> start;
    std::optional<std::string> action;
    std::string detail;
};
thread_local RequestLog t_log;
std::mutex g_logMutex;

// httplib's side of one request: reads the framed request from memory and
// writes the answer to the connection, noting whether the answer's head
// says the connection ends.
class AnswerStream final : public httplib::Stream {
public:
    AnswerStream(httplib::Stream &connection, std::string_view request) : m_connection(connection), m_request(request)
    {
    }

    bool closes() const { return m_closes; }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return m_connection.is_writable(); }
    ssize_t read(char *ptr, size_t size) override
    {
        size = std::min(size, m_request.size());
        std::memcpy(ptr, m_request.data(), size);
        m_request.remove_prefix(size);
        return static_cast<ssize_t>(size);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        if (!m_headDone) {
            m_head.append(ptr, std::min(size, kMaxAnswerHead - m_head.size()));
            const auto end = m_head.find("\r\n\r\n");
            if (end != std::string::npos || m_head.size() == kMaxAnswerHead) {
                std::string fields = m_head.substr(0, end) + "\r\n";
                std::transform(fields.begin(), fields.end(), fields.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                m_closes = fields.find("\r\nconnection: close\r\n") != std::string::npos;
                m_headDone = true;
            }
        }
        return m_connection.write(ptr, size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        m_connection.get_remote_ip_and_port(ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        m_connection.get_local_ip_and_port(ip, port);
    }
    // No descriptor: httplib would answer 500 for one past FD_SETSIZE, a
    // limit of select() that nothing here uses.
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    static constexpr std::size_t kMaxAnswerHead = 16384;

    httplib::Stream &m_connection;
    std::string_view m_request;
    std::string m_head;
    bool m_headDone = false;
    bool m_closes = false;
};

const char *reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 417:
        return "Expectation Failed";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    default:
        return "Error";
    }
}

} // namespace

RequestHandling::RequestHandling(const Protocol &protocol, std::function<DemoDatabase &()> connection)
{
    set_payload_max_length(kMaxBodyBytes);

    set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_log = {};
        t_log.start = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The body is read through our own receiver: httplib would otherwise cap
    // bodies sent as form data at 8 KB and leave chunked or compressed ones
    // uncapped.
    const auto answer = [&protocol, connection = std::move(connection)](
                            const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
        if (req.is_multipart_form_data()) {
            res.status = 400;
            res.set_header("Connection", "close");
            res.set_content(errorBody("se esperaba un cuerpo JSON, no multipart"), kJsonType);
            return;
        }
        std::string body;
        bool tooLarge = false;
        const bool complete = reader([&](const char *data, std::size_t length) {
            tooLarge = body.size() + length > kMaxBodyBytes;
            if (!tooLarge)
                body.append(data, length);
            return !tooLarge;
        });
        if (!complete) {
            // The error handler writes the JSON body.
            res.status = tooLarge ? 413 : (res.status >= 400 ? res.status : 400);
            res.set_header("Connection", "close");
            return;
        }
        Reply reply;
        try {
            reply = protocol.handle(connection(), body);
        } catch (const std::exception &e) { // the connection could not be opened
            reply = {500, errorBody("error interno del servidor"), {}, e.what()};
        }
        t_log.action = reply.action;
        t_log.detail = reply.detail;
        res.status = reply.status;
        if (!reply.body.empty())
            res.set_content(reply.body, kJsonType);
    };
    const auto notAllowed = [](const httplib::Request &req, httplib::Response &res) {
        res.status = 405;
        res.set_header("Allow", "POST");
        res.set_content(errorBody("método no permitido: " + req.method + "; use POST"), kJsonType);
    };
    for (const char *path : kPaths) {
        // Escape the dot: routes are regular expressions.
        std::string pattern = path;
        pattern.replace(pattern.find(".php"), 4, "\\.php");
        Post(pattern, answer);
        Get(pattern, notAllowed);
        Put(pattern, notAllowed);
        Patch(pattern, notAllowed);
        Delete(pattern, notAllowed);
    }

    // Anything httplib rejects on its own (unknown path, too large, bad
    // request line) still answers JSON.
    set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &req, httplib::Response &res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        std::string message;
        switch (res.status) {
        case 404:
            message = "ruta no encontrada: " + req.path;
            break;
        case 413:
            message = "la petición excede el tamaño máximo";
            break;
        default:
            message = "petición rechazada (" + std::to_string(res.status) + ")";
            break;
        }
        res.set_content(errorBody(message), kJsonType);
        return httplib::Server::HandlerResponse::Handled;
    }));
}

void RequestHandling::logRequests(LogSink sink)
{
    m_log = sink ? std::move(sink) : [](const std::string &line) {
        std::lock_guard lock(g_logMutex);
        std::fputs(line.c_str(), stderr);
    };
    set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        std::string elapsed = "-";
        if (t_log.start) {
            const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - *t_log.start;
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", ms.count());
            elapsed = text;
        }
        log(req.method, req.path, t_log.action && !t_log.action->empty() ? *t_log.action : "-", res.status, elapsed,
            t_log.detail);
        t_log = {};
    });
}

void RequestHandling::log(std::string_view method, std::string_view path, const std::string &action, int status,
                          const std::string &elapsed, const std::string &detail) const
{
    if (!m_log)
        return;
    std::string line = printable(method) + ' ' + printable(path) + " action=" + printable(action)
        + " status=" + std::to_string(status) + ' ' + elapsed + " ms";
    if (!detail.empty())
        line += ": " + printable(detail);
    m_log(line + '\n');
}

bool RequestHandling::serve(httplib::Stream &connection, bool last)
{
    const FramedRequest request = readRequest(connection, kMaxBodyBytes);
    switch (request.outcome) {
    case FramedRequest::Outcome::NothingSent:
        return false;
    case FramedRequest::Outcome::Refused: {
        // Answered here, and the connection ends: after a framing error
        // nothing more it carries can be trusted (RFC 9112, 6.1 and 6.3).
        const std::string body = errorBody(request.reason);
        const std::string answer = "HTTP/1.1 " + std::to_string(request.status) + ' ' + reasonPhrase(request.status)
            + "\r\nContent-Type: " + kJsonType + "\r\nContent-Length: " + std::to_string(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
        connection.write(answer.data(), answer.size());
        log(request.method.empty() ? "-" : request.method, request.target.empty() ? "-" : request.target, "-",
            request.status, "-", request.reason);
        return false;
    }
    case FramedRequest::Outcome::Complete:
        break;
    }
    AnswerStream stream(connection, request.message);
    bool closed = false;
    const bool written = process_request(stream, last || request.closeRequested, closed, {});
    return written && !closed && !stream.closes() && !last && !request.closeRequested;
}

std::string printable(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls arrive as the UTF-8 pairs C2 80 to C2 9F.
        const bool c1 = c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        char escaped[16];
        if (c1) {
            std::snprintf(escaped, sizeof escaped, "\\xC2\\x%02X", static_cast<unsigned char>(text[++i]));
            result += escaped;
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            result += escaped;
        } else if (c == '\\') {
            result += "\\\\";
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}
