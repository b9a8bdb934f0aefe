// The demo backend's routes on httplib's request handling (request parsing,
// routing, error answers), over whatever stream carries the request: the
// HTTPS listener's connections, or memory in the fuzz target.
#pragma once

#include <httplib.h>

#include <functional>

class DemoDatabase;
class Protocol;

class RequestHandling : public httplib::Server {
public:
    // connection() gives the calling thread's own database connection.
    RequestHandling(const Protocol &protocol, std::function<DemoDatabase &()> connection);

    // One line per request on stderr: method, path, action, status, time.
    void logRequests();

    // Reads one request from the stream and writes its answer; false when the
    // request could not be read or the answer not written.
    using httplib::Server::process_request;
};
