#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "yyyy-MM-dd", as the database stores days.
std::string isoDate(std::chrono::sys_days day);

struct sqlite3;

struct Branch {
    std::string code;
    std::string name;
};

struct Salesperson {
    std::string code;
    std::string name;
};

struct Client {
    std::int64_t code = 0;
    std::string name;
    std::optional<std::string> tradeName;
};

// Figures of one sales channel over a set of orders.
struct ChannelTotals {
    std::int64_t orders = 0;
    std::int64_t clients = 0; // distinct
    std::int64_t pieces = 0;
    std::int64_t cents = 0;
};

struct SalesTotals {
    ChannelTotals app;
    ChannelTotals traditional;
    std::int64_t clients = 0; // distinct over both channels
};

// Code lists are "|"-separated (blanks around items ignored) or "%" for all.
struct SalesFilter {
    std::string branches;
    std::string salespeople;
    std::string clients = "%";
    std::string firstDay; // YYYY-MM-DD, inclusive
    std::string lastDay;  // YYYY-MM-DD, inclusive
};

// One connection to the demo data set in SQLite. Every value coming from a
// request is bound as a statement parameter, never spliced into SQL text.
// A connection serves one thread at a time: each worker opens its own
// read-only one, and the file is in WAL mode so their reads run in parallel.
class DemoDatabase {
public:
    enum class Mode {
        Seed,     // read-write: creates and seeds the file when it holds no data yet
        ReadOnly, // the file must exist and be seeded; needs a Seed connection open
    };

    // Throws std::runtime_error on failure.
    explicit DemoDatabase(const std::string &path, Mode mode = Mode::Seed);
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase &) = delete;
    DemoDatabase &operator=(const DemoDatabase &) = delete;

    // Set when this instance seeded the file.
    std::optional<double> seedMilliseconds() const { return m_seedMs; }
    std::int64_t orderCount();

    std::vector<Branch> branches();
    std::vector<Salesperson> salespeople(const std::string &branches);
    // pattern: a LIKE pattern matched against the name, the trade name and the
    // code, case and accents ignored.
    std::vector<Client> clients(const std::string &branches, const std::string &pattern);
    SalesTotals sales(const SalesFilter &filter);
    // Element i covers the 7 days starting weekOrigin + 7*i.
    std::vector<SalesTotals> weeklySales(const SalesFilter &filter, const std::string &weekOrigin, std::size_t weeks);

private:
    sqlite3 *m_db = nullptr;
    std::optional<double> m_seedMs;
};
