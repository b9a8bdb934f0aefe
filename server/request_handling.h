// The demo backend's routes on httplib's request handling (routing, error
// answers), over whatever stream carries the request: the HTTPS listener's
// connections, or memory in the fuzz target and the tests. Requests are
// framed by readRequest before httplib parses them.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>

class DemoDatabase;
class Protocol;

class RequestHandling : private httplib::Server {
public:
    // connection() gives the calling thread's own database connection.
    RequestHandling(const Protocol &protocol, std::function<DemoDatabase &()> connection);

    using LogSink = std::function<void(const std::string &line)>;
    // One line per request: method, path, action, status, time; to stderr
    // unless a sink is given. Control characters in any field are escaped.
    void logRequests(LogSink sink = {});

    // Reads one request from the connection and writes its answer. True when
    // the connection may carry another request: the answer was written and
    // neither side asked to close. `last` closes it after this answer.
    bool serve(httplib::Stream &connection, bool last);

private:
    void log(std::string_view method, std::string_view path, const std::string &action, int status,
             const std::string &elapsed, const std::string &detail) const;

    LogSink m_log;
};

// The text with control characters (C0, DEL, C1) and backslashes written as
// \xHH and \\, so a logged field stays on its line and sends the terminal
// nothing.
std::string printable(std::string_view text);
