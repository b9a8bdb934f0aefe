#include "demo_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>

namespace {

using namespace std::chrono;

[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, std::string_view value)
    {
        check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement &bindNull(int index)
    {
        check(sqlite3_bind_null(m_stmt, index));
        return *this;
    }

    // True while rows come; false when done.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(m_db, "step");
        return false;
    }
    void run()
    {
        step();
        sqlite3_reset(m_stmt);
    }

    std::string text(int column) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                 : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, "bind");
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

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
            case 0xA1: base = "a"; break;
            case 0xA9: base = "e"; break;
            case 0xAD: base = "i"; break;
            case 0xB3: base = "o"; break;
            case 0xBA: case 0xBC: base = "u"; break;
            case 0xB1: base = enye; break;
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

sys_days localToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return sys_days{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
}

// ---- seed data ---------------------------------------------------------

const Branch kBranches[] = {
    {"01", "Centro"},
    {"02", "Puebla"},
    {" 03 ", " Mérida  "},
    {"04", "Guadalajara"},
    {"05", "Monterrey "},
    {"06", "Querétaro"},
};
constexpr int kBranchCount = static_cast<int>(std::size(kBranches));
constexpr int kSalespeople = 40;
constexpr int kClients = 2000;
constexpr std::int64_t kFirstClientCode = 10001;

const char *const kFirstNames[] = {
    "José", "María", "Juan", "Guadalupe", "Francisco", "Verónica", "Luis", "Ana",
    "Jesús", "Sofía", "Miguel Ángel", "Lucía", "Ramón", "Mónica", "Héctor", "Inés",
    "Raúl", "Ximena", "Óscar", "Rocío",
};
const char *const kSurnames[] = {
    "Hernández", "García", "Martínez", "López", "González", "Pérez", "Rodríguez",
    "Sánchez", "Ramírez", "Cruz", "Flores", "Gómez", "Peña", "Muñoz", "Díaz",
    "Vázquez", "Jiménez", "Ortiz", "Núñez", "Castañeda",
};
const char *const kShopKinds[] = {
    "Abarrotes", "Tienda", "Miscelánea", "Farmacia", "Papelería", "Cremería", "Minisúper", "Depósito",
};
const char *const kShopNames[] = {
    "La Esperanza", "San José", "El Güero", "Doña Lupita", "Los Pinos", "La Económica",
    "El Sol", "La Guadalupana", "Santa Fe", "El Rincón", "La Pasadita", "Don Ramón",
    "Las Palmas", "El Triunfo", "La Bendición", "Del Valle",
};

// Fixed seed and plain modulo so the data set is the same on every build.
class SeedRandom {
public:
    explicit SeedRandom(std::uint32_t seed)
        : m_engine(seed)
    {
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(m_engine() % n); }
    template <class T, std::size_t N> const T &pick(const T (&items)[N])
    {
        return items[below(static_cast<std::uint32_t>(N))];
    }

private:
    std::mt19937 m_engine;
};

struct SeedClient {
    int branch;
    std::string persona;
};

// The orders of the days first..last, the app's share growing evenly from
// appFrom to appTo percent.
void seedOrders(Statement &insertOrder, SeedRandom &random, const std::vector<SeedClient> &clients,
                const std::vector<std::vector<std::string>> &staff, sys_days first, sys_days last, double appFrom,
                double appTo)
{
    const double span = std::max(1.0, static_cast<double>((last - first).count()));
    for (sys_days day = first; day <= last; day += days{1}) {
        const std::string date = isoDate(day);
        const bool sunday = weekday{day} == Sunday;
        const std::uint32_t orders = sunday ? 15 + random.below(16) : 45 + random.below(36);
        const auto appPercent = static_cast<std::uint32_t>(appFrom + (appTo - appFrom) * (day - first).count() / span);
        for (std::uint32_t n = 0; n < orders; ++n) {
            const auto clientIndex = random.below(kClients);
            const SeedClient &client = clients[clientIndex];
            const auto &team = staff[client.branch];
            const std::string &persona = random.below(10) < 9
                ? client.persona
                : team[random.below(static_cast<std::uint32_t>(team.size()))];
            const std::int64_t pieces = 1 + random.below(48);
            const std::int64_t unitCents = 1850 + random.below(7651);
            insertOrder.bind(1, date)
                .bind(2, kBranches[client.branch].code)
                .bind(3, persona)
                .bind(4, kFirstClientCode + clientIndex)
                .bind(5, std::string_view(random.below(100) < appPercent ? "App" : "Tradicional"))
                .bind(6, pieces)
                .bind(7, pieces * unitCents)
                .run();
        }
    }
}

} // namespace

std::string isoDate(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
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
        if (sqlite3_create_collation_v2(m_db, "es", SQLITE_UTF8, nullptr, compareSpanish, nullptr)
            != SQLITE_OK)
            fail(m_db, "collation");
        if (sqlite3_create_function_v2(m_db, "in_list", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, inList,
                                       nullptr, nullptr, nullptr)
            != SQLITE_OK)
            fail(m_db, "function");
        if (sqlite3_create_function_v2(m_db, "search_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       searchKey, nullptr, nullptr, nullptr)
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
            seed();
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

void DemoDatabase::seed()
{
    exec(m_db, R"(
        CREATE TABLE sucursales (
            sucursal        TEXT PRIMARY KEY,
            nombre_sucursal TEXT NOT NULL);
        CREATE TABLE vendedores (
            persona         TEXT PRIMARY KEY,
            nombre_vendedor TEXT NOT NULL,
            sucursal        TEXT NOT NULL);
        CREATE TABLE clientes (
            cliente          INTEGER PRIMARY KEY,
            nombre_cliente   TEXT NOT NULL,
            nombre_comercial TEXT,
            sucursal         TEXT NOT NULL,
            persona          TEXT NOT NULL);
        CREATE TABLE pedidos (
            pedido           INTEGER PRIMARY KEY,
            fecha            TEXT NOT NULL,
            sucursal         TEXT NOT NULL,
            persona          TEXT NOT NULL,
            cliente          INTEGER NOT NULL,
            canal            TEXT NOT NULL CHECK (canal IN ('App', 'Tradicional')),
            piezas           INTEGER NOT NULL,
            importe_centavos INTEGER NOT NULL);
    )");

    SeedRandom random(20240101u);

    Statement insertBranch(m_db, "INSERT INTO sucursales VALUES (?1, ?2)");
    for (const auto &b : kBranches)
        insertBranch.bind(1, b.code).bind(2, b.name).run();

    // Salespeople per branch, by branch index.
    std::vector<std::vector<std::string>> staff(kBranchCount);
    Statement insertSalesperson(m_db, "INSERT INTO vendedores VALUES (?1, ?2, ?3)");
    std::set<std::string> used;
    for (int i = 1; i <= kSalespeople; ++i) {
        std::string name;
        do {
            name = std::string(random.pick(kFirstNames)) + ' ' + random.pick(kSurnames) + ' '
                + random.pick(kSurnames);
        } while (!used.insert(name).second);
        char code[8];
        std::snprintf(code, sizeof code, "V%03d", i);
        std::string persona = code;
        // A few stored with stray blanks, as the real backend has them.
        if (i == 7)
            persona += ' ';
        if (i == 23) {
            persona = ' ' + persona;
            name += "  ";
        }
        const int branch = (i - 1) % kBranchCount;
        insertSalesperson.bind(1, persona).bind(2, name).bind(3, kBranches[branch].code).run();
        staff[branch].push_back(persona);
    }

    std::vector<SeedClient> clients;
    clients.reserve(kClients);
    Statement insertClient(m_db, "INSERT INTO clientes VALUES (?1, ?2, ?3, ?4, ?5)");
    used.clear();
    for (int i = 0; i < kClients; ++i) {
        std::string name;
        do {
            name = std::string(random.pick(kSurnames)) + ' ' + random.pick(kSurnames) + ' '
                + random.pick(kFirstNames);
        } while (!used.insert(name).second);
        const int branch = static_cast<int>(random.below(kBranchCount));
        const auto &team = staff[branch];
        const std::string &persona = team[random.below(static_cast<std::uint32_t>(team.size()))];
        insertClient.bind(1, kFirstClientCode + i).bind(2, name);
        if (random.below(10) < 7)
            insertClient.bind(3, std::string(random.pick(kShopKinds)) + ' ' + random.pick(kShopNames));
        else
            insertClient.bindNull(3);
        insertClient.bind(4, kBranches[branch].code).bind(5, persona).run();
        clients.push_back({branch, persona});
    }

    Statement insertOrder(m_db, "INSERT INTO pedidos (fecha, sucursal, persona, cliente, canal, piezas,"
                                " importe_centavos) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // The app slowly wins share over the period. 2024 on comes first, from
    // the stream that drew the people, so its orders keep their numbers and
    // figures; 2023, there to compare with, has a stream of its own.
    const sys_days first = sys_days{2024y / January / 1};
    seedOrders(insertOrder, random, clients, staff, first, std::max(first, localToday()), 25.0, 45.0);
    SeedRandom random2023(20230101u);
    seedOrders(insertOrder, random2023, clients, staff, sys_days{2023y / January / 1}, first - days{1}, 15.0, 25.0);
    exec(m_db, "CREATE INDEX pedidos_fecha ON pedidos (fecha)");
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
const std::string kOrderFilter =
    " FROM pedidos WHERE fecha BETWEEN ?4 AND ?5"
    " AND in_list(?1, trim(sucursal)) AND in_list(?2, trim(persona)) AND in_list(?3, cliente)";

void bindFilter(Statement &st, const SalesFilter &f)
{
    st.bind(1, f.branches)
        .bind(2, f.salespeople)
        .bind(3, f.clients)
        .bind(4, f.firstDay)
        .bind(5, f.lastDay);
}

// The columns of one channel's figures, in ChannelTotals' order.
std::string channelColumns(const char *channel)
{
    const std::string when = std::string("CASE WHEN canal = '") + channel + "' THEN ";
    return "count(" + when + "1 END), count(DISTINCT " + when + "cliente END), sum(" + when
        + "piezas END), sum(" + when + "importe_centavos END)";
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
