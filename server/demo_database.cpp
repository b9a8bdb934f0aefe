#include "demo_database.h"

#include "demo_seed.h"
#include "sqlite_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string_view>

using namespace sqlite_statement;

namespace {

using namespace std::chrono;

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A "|"-separated code list, read once per statement: blanks around items
// ignored, empty items dropped, "%" alone for every code.
struct CodeList {
    bool all = false;
    std::set<std::string, std::less<>> codes;

    explicit CodeList(std::string_view list)
    {
        all = trimmed(list) == "%";
        while (!all) {
            const auto bar = list.find('|');
            if (const auto item = trimmed(list.substr(0, bar)); !item.empty())
                codes.emplace(item);
            if (bar == std::string_view::npos)
                break;
            list.remove_prefix(bar + 1);
        }
    }
};

// SQL in_list(list, code): whether the code is in the list. SQLite keeps the
// parsed list beside the statement while the list argument stays the same
// bound parameter, so each row costs one lookup, however long the list.
void inList(sqlite3_context *context, int, sqlite3_value **arguments)
{
    auto *list = static_cast<CodeList *>(sqlite3_get_auxdata(context, 0));
    if (!list) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
        const auto length = static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]));
        try {
            list = new CodeList(text ? std::string_view(text, length) : std::string_view());
        } catch (const std::bad_alloc &) {
            sqlite3_result_error_nomem(context);
            return;
        }
        sqlite3_set_auxdata(context, 0, list, [](void *p) { delete static_cast<CodeList *>(p); });
        // On failure SQLite has deleted it already.
        if (sqlite3_get_auxdata(context, 0) != list) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    const auto *code = reinterpret_cast<const char *>(sqlite3_value_text(arguments[1]));
    const auto length = static_cast<std::size_t>(sqlite3_value_bytes(arguments[1]));
    sqlite3_result_int(context, list->all || (code && list->codes.contains(std::string_view(code, length))));
}

// Spanish text with case and accents folded away; ñ becomes "n~" where it
// sorts after n, or plain "n" where a search should find it from an n.
std::string folded(std::string_view s, const char *enye)
{
    std::string key;
    key.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0xC3 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]) | 0x20; // fold case
            const char *base = nullptr;
            switch (d) {
            case 0xA1:
                base = "a";
                break;
            case 0xA9:
                base = "e";
                break;
            case 0xAD:
                base = "i";
                break;
            case 0xB3:
                base = "o";
                break;
            case 0xBA:
            case 0xBC:
                base = "u";
                break;
            case 0xB1:
                base = enye;
                break;
            }
            if (base) {
                key += base;
                ++i;
                continue;
            }
        }
        key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return key;
}

// Sort key for Spanish names: case and accents ignored, ñ after n.
std::string collationKey(std::string_view s)
{
    return folded(s, "n~");
}

int compareSpanish(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto keyA = collationKey({static_cast<const char *>(a), static_cast<std::size_t>(lengthA)});
    const auto keyB = collationKey({static_cast<const char *>(b), static_cast<std::size_t>(lengthB)});
    return keyA.compare(keyB);
}

// SQL search_key(text): the text as a search compares it, "Peña" as "pena"; NULL stays NULL.
void searchKey(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    try {
        const std::string key = folded({text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))}, "n");
        sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

std::string isoDate(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

DemoDatabase::DemoDatabase(const std::string &path, Mode mode)
{
    // SQLite's allocation statistics take one global lock on every
    // allocation, which would queue the workers' reads again. Only the first
    // connection, before SQLite initialises, can turn them off.
    [[maybe_unused]] static const int noStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    const int flags = mode == Mode::Seed ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX
                                         : SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    try {
        sqlite3_busy_timeout(m_db, 5000);
        if (sqlite3_create_collation_v2(m_db, "es", SQLITE_UTF8, nullptr, compareSpanish, nullptr) != SQLITE_OK)
            fail(m_db, "collation");
        if (sqlite3_create_function_v2(m_db, "in_list", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, inList, nullptr,
                                       nullptr, nullptr)
            != SQLITE_OK)
            fail(m_db, "function");
        if (sqlite3_create_function_v2(m_db, "search_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, searchKey,
                                       nullptr, nullptr, nullptr)
            != SQLITE_OK)
            fail(m_db, "function");
        if (mode == Mode::ReadOnly)
            return;
        // Readers on other connections then never wait for each other.
        exec(m_db, "PRAGMA journal_mode = WAL");
        // IMMEDIATE so two servers started on the same new file do not both seed.
        exec(m_db, "BEGIN IMMEDIATE");
        Statement hasData(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'pedidos'");
        hasData.step();
        if (hasData.integer(0) == 0) {
            const auto start = steady_clock::now();
            seedDemoData(m_db);
            exec(m_db, "COMMIT");
            m_seedMs = duration<double, std::milli>(steady_clock::now() - start).count();
        } else {
            exec(m_db, "COMMIT");
        }
    } catch (const std::exception &e) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        throw std::runtime_error("database " + path + ": " + e.what());
    }
}

DemoDatabase::~DemoDatabase()
{
    sqlite3_close(m_db);
}

std::int64_t DemoDatabase::orderCount()
{
    Statement st(m_db, "SELECT count(*) FROM pedidos");
    st.step();
    return st.integer(0);
}

std::vector<Branch> DemoDatabase::branches()
{
    Statement st(m_db, "SELECT sucursal, nombre_sucursal FROM sucursales ORDER BY trim(sucursal)");
    std::vector<Branch> result;
    while (st.step())
        result.push_back({st.text(0), st.text(1)});
    return result;
}

std::vector<Salesperson> DemoDatabase::salespeople(const std::string &branches)
{
    Statement st(m_db, R"(
        SELECT persona, nombre_vendedor FROM vendedores
        WHERE in_list(?1, trim(sucursal))
        ORDER BY trim(nombre_vendedor) COLLATE es, trim(persona))");
    st.bind(1, branches);
    std::vector<Salesperson> result;
    while (st.step())
        result.push_back({st.text(0), st.text(1)});
    return result;
}

std::vector<Client> DemoDatabase::clients(const std::string &branches, const std::string &pattern)
{
    Statement st(m_db, R"(
        SELECT cliente, nombre_cliente, nombre_comercial FROM clientes
        WHERE in_list(?1, trim(sucursal))
          AND (search_key(nombre_cliente) LIKE search_key(?2) OR search_key(nombre_comercial) LIKE search_key(?2)
               OR CAST(cliente AS TEXT) LIKE ?2)
        ORDER BY nombre_cliente COLLATE es, cliente)");
    st.bind(1, branches).bind(2, pattern);
    std::vector<Client> result;
    while (st.step()) {
        Client c;
        c.code = st.integer(0);
        c.name = st.text(1);
        if (!st.isNull(2))
            c.tradeName = st.text(2);
        result.push_back(std::move(c));
    }
    return result;
}

namespace {

// ?1 branches, ?2 salespeople, ?3 clients, ?4 first day, ?5 last day.
const std::string kOrderFilter
    = " FROM pedidos WHERE fecha BETWEEN ?4 AND ?5"
      " AND in_list(?1, trim(sucursal)) AND in_list(?2, trim(persona)) AND in_list(?3, cliente)";

void bindFilter(Statement &st, const SalesFilter &f)
{
    st.bind(1, f.branches).bind(2, f.salespeople).bind(3, f.clients).bind(4, f.firstDay).bind(5, f.lastDay);
}

// The columns of one channel's figures, in ChannelTotals' order.
std::string channelColumns(const char *channel)
{
    const std::string when = std::string("CASE WHEN canal = '") + channel + "' THEN ";
    return "count(" + when + "1 END), count(DISTINCT " + when + "cliente END), sum(" + when + "piezas END), sum(" + when
        + "importe_centavos END)";
}

ChannelTotals channelTotals(const Statement &st, int firstColumn)
{
    return {st.integer(firstColumn), st.integer(firstColumn + 1), st.integer(firstColumn + 2),
            st.integer(firstColumn + 3)};
}

void addRow(SalesTotals &totals, const Statement &st, int firstColumn)
{
    ChannelTotals &t = st.text(firstColumn) == "App" ? totals.app : totals.traditional;
    t.orders = st.integer(firstColumn + 1);
    t.clients = st.integer(firstColumn + 2);
    t.pieces = st.integer(firstColumn + 3);
    t.cents = st.integer(firstColumn + 4);
}

} // namespace

SalesTotals DemoDatabase::sales(const SalesFilter &filter)
{
    // One pass: a client who bought through both channels counts once in the total.
    const std::string sql = "SELECT count(DISTINCT cliente), " + channelColumns("App") + ", "
        + channelColumns("Tradicional") + kOrderFilter;
    Statement st(m_db, sql.c_str());
    bindFilter(st, filter);
    st.step(); // an aggregate without GROUP BY always has its row
    return {channelTotals(st, 1), channelTotals(st, 5), st.integer(0)};
}

std::vector<SalesTotals> DemoDatabase::weeklySales(const SalesFilter &filter, const std::string &weekOrigin,
                                                   std::size_t weeks)
{
    const std::string sql = "SELECT CAST((julianday(fecha) - julianday(?6)) / 7 AS INTEGER) AS semana,"
                            " canal, count(*), count(DISTINCT cliente), sum(piezas), sum(importe_centavos)"
        + kOrderFilter + " GROUP BY semana, canal";
    Statement st(m_db, sql.c_str());
    bindFilter(st, filter);
    st.bind(6, weekOrigin);
    std::vector<SalesTotals> result(weeks);
    while (st.step()) {
        const auto week = st.integer(0);
        if (week >= 0 && static_cast<std::size_t>(week) < weeks)
            addRow(result[static_cast<std::size_t>(week)], st, 1);
    }
    return result;
}
