#pragma once

#include <cstddef>
#include <optional>
#include <string>

class DemoDatabase;

struct Reply {
    int status = 200;
    std::string body;   // compact UTF-8 JSON, or empty for the probe
    std::string action; // for the log: quoted and shortened; empty when unknown
    std::string detail; // for the log only: what went wrong inside, never sent
};

// Longest "valor" answered: the client dialog's 200-character search text
// between its two "%" wildcards. Longer patterns are no real search, and
// SQLite refuses very long ones.
constexpr std::size_t kMaxValorCharacters = 202;

// Turns one request body into an answer, reading through the given
// connection. Never throws: bad input gives 400 with {"error": ...}, internal
// failures 500 with a generic text and the cause in Reply::detail.
class Protocol {
public:
    explicit Protocol(std::optional<std::string> expectedDbHost);

    Reply handle(DemoDatabase &db, const std::string &body) const;

private:
    std::optional<std::string> m_expectedDbHost;
};

// {"error": message} as compact JSON.
std::string errorBody(const std::string &message);
