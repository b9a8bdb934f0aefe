// Demo HTTPS backend: answers the client's JSON actions from a seeded SQLite
// file. Meant for demos and tests only.

#include "demo_database.h"
#include "protocol.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr const char *kJsonType = "application/json; charset=utf-8";
const char *const kPaths[] = {"/phpapi/talvoro.php", "/talvoro.php"};

struct Options {
    int port = 8443;
    std::string db = "talvoro-demo.sqlite";
    std::string cert = TALVORO_DEMO_CERT_FILE;
    std::string key = TALVORO_DEMO_KEY_FILE;
    std::optional<std::string> dbHost;
};

void printUsage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: talvoro-demo-server [--port N] [--db FILE] [--cert FILE] [--key FILE]"
                 " [--db-host TEXT]\n"
                 "  --port N        port on 127.0.0.1, 0 picks a free one (default 8443)\n"
                 "  --db FILE       SQLite file, seeded when new (default talvoro-demo.sqlite)\n"
                 "  --cert FILE     server certificate (default %s)\n"
                 "  --key FILE      server private key (default %s)\n"
                 "  --db-host TEXT  reject requests whose db_host differs\n",
                 TALVORO_DEMO_CERT_FILE, TALVORO_DEMO_KEY_FILE);
}

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "talvoro-demo-server: unknown option or missing value: %s\n", arg.c_str());
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--port") {
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                std::fprintf(stderr, "talvoro-demo-server: invalid port: %s\n", value.c_str());
                return std::nullopt;
            }
            options.port = port;
        } else if (arg == "--db") {
            options.db = value;
        } else if (arg == "--cert") {
            options.cert = value;
        } else if (arg == "--key") {
            options.key = value;
        } else if (arg == "--db-host") {
            options.dbHost = value;
        } else {
            std::fprintf(stderr, "talvoro-demo-server: unknown option: %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    return options;
}

// Per-request log data. httplib runs routing, handler and logger for one
// request on the same thread.
struct RequestLog {
    std::optional<std::chrono::steady_clock::time_point> start;
    std::optional<std::string> action;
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
        std::fprintf(stderr, "%s %s action=%s status=%d %s ms\n", req.method.c_str(), req.path.c_str(),
                     action.c_str(), res.status, elapsed.c_str());
    }
    t_log = {};
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        printUsage(stderr);
        return 2;
    }

    // A client hanging up mid-answer must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<DemoDatabase> db;
    try {
        db = std::make_unique<DemoDatabase>(options->db);
        if (const auto ms = db->seedMilliseconds())
            std::fprintf(stderr, "seeded %s with %lld orders in %.0f ms\n", options->db.c_str(),
                         static_cast<long long>(db->orderCount()), *ms);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "talvoro-demo-server: %s\n", e.what());
        return 1;
    }
    const Protocol protocol(*db, options->dbHost);

    httplib::SSLServer server(options->cert.c_str(), options->key.c_str());
    server.set_tcp_nodelay(true); // headers and body go out in separate writes
    if (!server.is_valid()) {
        std::fprintf(stderr, "talvoro-demo-server: cannot load certificate %s / key %s\n",
                     options->cert.c_str(), options->key.c_str());
        return 1;
    }
    server.set_payload_max_length(kMaxBodyBytes);
    // httplib's default also sets SO_REUSEPORT, which would let a second server
    // silently share the port instead of failing to start.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    server.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_log.start = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The body is read through our own receiver: httplib would otherwise cap
    // bodies sent as form data at 8 KB and leave chunked or compressed ones
    // uncapped.
    const auto answer = [&protocol](const httplib::Request &req, httplib::Response &res,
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
        const Reply reply = protocol.handle(body);
        t_log.action = reply.action;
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
        server.Post(pattern, answer);
        server.Get(pattern, notAllowed);
        server.Put(pattern, notAllowed);
        server.Patch(pattern, notAllowed);
        server.Delete(pattern, notAllowed);
    }

    // Anything httplib rejects on its own (unknown path, too large, bad
    // request line) still answers JSON.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &req, httplib::Response &res) {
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
    server.set_logger(logRequest);

    // Handle SIGINT/SIGTERM on a dedicated thread so shutdown is orderly;
    // blocked here before httplib starts its workers, which inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    constexpr const char *host = "127.0.0.1";
    int port = options->port;
    if (port == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        port = -1;
    if (port < 0) {
        std::fprintf(stderr, "talvoro-demo-server: cannot listen on %s:%d\n", host, options->port);
        return 1;
    }

    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    }).detach();

    std::printf("listening on https://%s:%d\n", host, port);
    std::fflush(stdout);

    const bool ok = server.listen_after_bind();
    std::fprintf(stderr, "talvoro-demo-server: stopped\n");
    return ok ? 0 : 1;
}
