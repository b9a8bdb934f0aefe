#pragma once

#include <optional>
#include <string>

class DemoDatabase;

struct Reply {
    int status = 200;
    std::string body;   // compact UTF-8 JSON, or empty for the probe
    std::string action; // for the log: quoted and shortened; empty when unknown
};

// Turns one request body into an answer. Never throws: bad input gives 400
// with {"error": ...}, internal failures 500.
class Protocol {
public:
    Protocol(DemoDatabase &db, std::optional<std::string> expectedDbHost);

    Reply handle(const std::string &body) const;

private:
    DemoDatabase &m_db;
    std::optional<std::string> m_expectedDbHost;
};

// {"error": message} as compact JSON.
std::string errorBody(const std::string &message);
