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

// Longest "sucursales" filter answered. A company has tens of branches; this
// takes some 680 two-character codes, or 180 of ten characters, and keeps a
// request's filter from costing real time.
constexpr std::size_t kMaxBranchFilterCharacters = 2048;

// Deepest nesting of arrays and objects read in a request. The protocol
// needs one level; refusing deeper text before it is parsed keeps a body of
// brackets from costing memory.
constexpr int kMaxJsonDepth = 16;

// Most members a request's objects may hold, all together. A request has
// fewer than ten; refusing more before the text is parsed keeps a body of
// many short keys from costing time and memory.
constexpr std::size_t kMaxJsonMembers = 256;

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
