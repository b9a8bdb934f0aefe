// Reads one HTTP/1.1 request off a connection and checks its framing
// strictly, before httplib sees it. httplib's own parser is lenient where
// leniency splits one message into several: it answers a chunked body's
// trailer lines and the tail of an over-long header line as requests of their
// own, and takes Transfer-Encoding beside Content-Length. Here a request
// whose framing is in doubt is refused, and the connection then ends.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

struct FramedRequest {
    enum class Outcome {
        Complete,    // message holds the request
        NothingSent, // the connection ended, or stayed silent, before a first byte
        Refused,     // answer status and reason, then close
    };
    Outcome outcome = Outcome::NothingSent;
    // The request as httplib reads it: request line, the headers with the
    // body framed by one Content-Length, and the body. Range, If-Range and
    // Expect are dropped: the backend serves no ranges and has answered
    // Expect itself.
    std::string message;
    int status = 0;
    std::string reason;          // Spanish, for the client
    std::string method;          // as far as read, for the log
    std::string target;          // as far as read, for the log
    bool closeRequested = false; // the client sent Connection: close, or HTTP/1.0 without keep-alive
};

constexpr std::size_t kMaxRequestLineBytes = 8192; // request line, header line, chunk-size line
constexpr std::size_t kMaxHeadBytes = 32768;       // request head, and a chunked body's trailer
constexpr std::size_t kMaxHeaderFields = 100;

// Reads exactly one request (no byte past its end), answering
// "Expect: 100-continue" itself; bodies longer than maxBodyBytes are refused
// with 413 unread.
FramedRequest readRequest(httplib::Stream &connection, std::size_t maxBodyBytes);
