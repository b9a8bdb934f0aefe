// Demo HTTPS backend: answers the client's JSON actions from a seeded SQLite
// file. Meant for demos and tests only.

#include "demo_database.h"
#include "https_listener.h"
#include "protocol.h"
#include "request_handling.h"

#include <pthread.h>
#include <signal.h>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

// Every field has a default. cert and key default to paths fixed at build time, and without dbHost
// requests are not held to one db_host.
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

// Options come in flag-value pairs, so any flag other than --help or -h needs a value after it.
// --help prints usage and exits at once, even after other options. An unknown flag or bad value
// gives nullopt, which main turns into usage on stderr and exit code 2.
std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            std::exit(0);
        }
        // A flag in last place without a value, known or not, gets this one message.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "talvoro-demo-server: unknown option or missing value: %s\n", arg.c_str());
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--port") {
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The whole value must be a decimal number in 0–65535: "8443x", "-1" and "70000" are
            // refused.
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

} // namespace

// Exit codes: 2 for bad arguments; 1 for a database, TLS or listen failure or a run that could not
// start; 0 after a clean stop.
int main(int argc, char **argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        printUsage(stderr);
        return 2;
    }

    // A client hanging up mid-answer must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);

    // This connection seeds the file and stays open for the server's life:
    // the read-only ones need the WAL files it keeps in place.
    std::unique_ptr<DemoDatabase> db;
    try {
        db = std::make_unique<DemoDatabase>(options->db);
        // The seeding time is printed only when seedMilliseconds returns a value.
        if (const auto ms = db->seedMilliseconds())
            std::fprintf(stderr, "seeded %s with %lld orders in %.0f ms\n", options->db.c_str(),
                         static_cast<long long>(db->orderCount()), *ms);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "talvoro-demo-server: %s\n", e.what());
        return 1;
    }
    const Protocol protocol(options->dbHost);
    // Called on each worker thread. The thread_local pointer gives every worker its own read-only
    // connection, kept until that thread ends, and the path is captured by copy.
    RequestHandling handling(protocol, [path = options->db]() -> DemoDatabase & {
        // Each worker reads through its own connection, opened on its first request.
        thread_local std::unique_ptr<DemoDatabase> connection;
        if (!connection)
            connection = std::make_unique<DemoDatabase>(path, DemoDatabase::Mode::ReadOnly);
        return *connection;
    });
    handling.logRequests();

    HttpsListener listener(handling, options->cert, options->key);
    if (!listener.error().empty()) {
        std::fprintf(stderr, "talvoro-demo-server: %s\n", listener.error().c_str());
        return 1;
    }

    // Handle SIGINT/SIGTERM on a dedicated thread so shutdown is orderly;
    // blocked here before the workers start, which inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    constexpr const char *host = "127.0.0.1";
    // bind() returns the port actually bound, so with --port 0 the printed address shows the one
    // chosen.
    const int port = listener.bind(host, options->port);
    if (port < 0) {
        std::fprintf(stderr, "talvoro-demo-server: cannot listen on %s:%d\n", host, options->port);
        return 1;
    }

    // Detached: once sigwait takes SIGINT or SIGTERM, stop() ends run() below.
    std::thread([&listener, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        listener.stop();
    }).detach();

    std::printf("listening on https://%s:%d\n", host, port);
    // Flushed so a process reading the address through a pipe gets it before serving starts.
    std::fflush(stdout);

    const bool ok = listener.run();
    std::fprintf(stderr, "talvoro-demo-server: stopped\n");
    return ok ? 0 : 1;
}
