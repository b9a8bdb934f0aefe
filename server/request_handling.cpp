#include "request_handling.h"

#include "protocol.h"

#include <chrono>
#include <cstdio>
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

void logRequest(const httplib::Request &req, const httplib::Response &res)
{
    std::string elapsed = "-";
    if (t_log.start) {
        const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - *t_log.start;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", ms.count());
        elapsed = text;
    }
    const std::string action = t_log.action && !t_log.action->empty() ? *t_log.action : "-";
    {
        std::lock_guard lock(g_logMutex);
        std::fprintf(stderr, "%s %s action=%s status=%d %s ms%s%s\n", req.method.c_str(), req.path.c_str(),
                     action.c_str(), res.status, elapsed.c_str(), t_log.detail.empty() ? "" : ": ",
                     t_log.detail.c_str());
    }
    t_log = {};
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
                            const httplib::Request &req, httplib::Response &res,
                            const httplib::ContentReader &reader) {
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
        case 404: message = "ruta no encontrada: " + req.path; break;
        case 413: message = "la petición excede el tamaño máximo"; break;
        default: message = "petición rechazada (" + std::to_string(res.status) + ")"; break;
        }
        res.set_content(errorBody(message), kJsonType);
        return httplib::Server::HandlerResponse::Handled;
    }));
}

void RequestHandling::logRequests()
{
    set_logger(logRequest);
}
