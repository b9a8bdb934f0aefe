/*
 * Builds the demo data set on an open connection: creates the four tables, fills branches,
 * salespeople and clients from fixed name lists, then writes daily orders for 2024 up to today and
 * for 2023. One seeded Mersenne Twister drives each choice for the people and the 2024 orders, so
 * the draws happen in a fixed order and moving or adding a draw changes every value after it.
 * DemoDatabase calls seedDemoData inside its BEGIN IMMEDIATE transaction, so the whole seed
 * commits or rolls back as one.
 */
#include "demo_seed.h"

#include "demo_database.h"
#include "sqlite_statement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace sqlite_statement;

namespace {

using namespace std::chrono;

// Today in the local time zone, from the calendar fields of localtime_r; tm_year counts from 1900
// and tm_mon from 0, hence the corrections.
sys_days localToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return sys_days{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
}

// Some codes and names keep stray blanks; the queries compare trim(sucursal), so " 03 " still
// matches a filter item "03".
const Branch kBranches[] = {
    {"01", "Centro"},      {"02", "Puebla"},     {" 03 ", " Mérida  "},
    {"04", "Guadalajara"}, {"05", "Monterrey "}, {"06", "Querétaro"},
};
constexpr int kBranchCount = static_cast<int>(std::size(kBranches));
// Assigned by (i - 1) % 6, forty people give branches 0 to 3 seven each and branches 4 and 5 six
// each, so no team is empty, which the below(team.size()) picks need.
constexpr int kSalespeople = 40;
// Also the modulus for choosing an order's client, so client codes run from 10001 to 12000.
constexpr int kClients = 2000;
constexpr std::int64_t kFirstClientCode = 10001;

const char *const kFirstNames[] = {
    "José",         "María", "Juan",  "Guadalupe", "Francisco", "Verónica", "Luis", "Ana",    "Jesús", "Sofía",
    "Miguel Ángel", "Lucía", "Ramón", "Mónica",    "Héctor",    "Inés",     "Raúl", "Ximena", "Óscar", "Rocío",
};
const char *const kSurnames[] = {
    "Hernández", "García", "Martínez", "López", "González", "Pérez",   "Rodríguez", "Sánchez", "Ramírez", "Cruz",
    "Flores",    "Gómez",  "Peña",     "Muñoz", "Díaz",     "Vázquez", "Jiménez",   "Ortiz",   "Núñez",   "Castañeda",
};
const char *const kShopKinds[] = {
    "Abarrotes", "Tienda", "Miscelánea", "Farmacia", "Papelería", "Cremería", "Minisúper", "Depósito",
};
const char *const kShopNames[] = {
    "La Esperanza", "San José",       "El Güero",     "Doña Lupita", "Los Pinos",   "La Económica",
    "El Sol",       "La Guadalupana", "Santa Fe",     "El Rincón",   "La Pasadita", "Don Ramón",
    "Las Palmas",   "El Triunfo",     "La Bendición", "Del Valle",
};

// Fixed seed and plain modulo so the data set is the same on every build.
class SeedRandom {
public:
    explicit SeedRandom(std::uint32_t seed) : m_engine(seed) { }
    // n must be above zero, since a modulo by zero is undefined; below(16) yields 0 to 15.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(m_engine() % n); }
    template <class T, std::size_t N> const T &pick(const T (&items)[N])
    {
        return items[below(static_cast<std::uint32_t>(N))];
    }

private:
    std::mt19937 m_engine;
};

// Each client's branch index and salesperson code, kept so orders can reuse them without reading
// the table back.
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
    // At least one, so a single-day period (first == last) does not divide by zero.
    const double span = std::max(1.0, static_cast<double>((last - first).count()));
    for (sys_days day = first; day <= last; day += days{1}) {
        const std::string date = isoDate(day);
        const bool sunday = weekday{day} == Sunday;
        // Sundays get 15 to 30 orders, other days 45 to 80.
        const std::uint32_t orders = sunday ? 15 + random.below(16) : 45 + random.below(36);
        // Truncated linear share: for 2023, 15 to 25 over 364 days, day 182 gives 15 + 10 * 182 /
        // 364 = 20 percent.
        const auto appPercent = static_cast<std::uint32_t>(appFrom + (appTo - appFrom) * (day - first).count() / span);
        for (std::uint32_t n = 0; n < orders; ++n) {
            const auto clientIndex = random.below(kClients);
            const SeedClient &client = clients[clientIndex];
            const auto &team = staff[client.branch];
            // Nine orders in ten go to the client's own salesperson, the rest to anyone on the
            // client's branch team.
            const std::string &persona
                = random.below(10) < 9 ? client.persona : team[random.below(static_cast<std::uint32_t>(team.size()))];
            const std::int64_t pieces = 1 + random.below(48);
            // Unit price from 1850 to 9500 cents; the amount stored is pieces times it.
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

void seedDemoData(sqlite3 *db)
{
    exec(db, R"(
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

    Statement insertBranch(db, "INSERT INTO sucursales VALUES (?1, ?2)");
    for (const auto &b : kBranches)
        insertBranch.bind(1, b.code).bind(2, b.name).run();

    // Salespeople per branch, by branch index.
    std::vector<std::vector<std::string>> staff(kBranchCount);
    Statement insertSalesperson(db, "INSERT INTO vendedores VALUES (?1, ?2, ?3)");
    std::set<std::string> used;
    // Redraws until the name is unused; 20 first names and 20 surnames give 8000 combinations, so
    // forty people and two thousand clients always find free ones.
    for (int i = 1; i <= kSalespeople; ++i) {
        std::string name;
        do {
            name = std::string(random.pick(kFirstNames)) + ' ' + random.pick(kSurnames) + ' ' + random.pick(kSurnames);
        } while (!used.insert(name).second);
        // "V001" to "V040" fit the eight bytes with the terminator.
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
    Statement insertClient(db, "INSERT INTO clientes VALUES (?1, ?2, ?3, ?4, ?5)");
    used.clear();
    for (int i = 0; i < kClients; ++i) {
        std::string name;
        do {
            name = std::string(random.pick(kSurnames)) + ' ' + random.pick(kSurnames) + ' ' + random.pick(kFirstNames);
        } while (!used.insert(name).second);
        const int branch = static_cast<int>(random.below(kBranchCount));
        const auto &team = staff[branch];
        const std::string &persona = team[random.below(static_cast<std::uint32_t>(team.size()))];
        insertClient.bind(1, kFirstClientCode + i).bind(2, name);
        // Seven clients in ten get a trade name; the rest store NULL, which clients() turns into
        // an empty optional.
        if (random.below(10) < 7)
            insertClient.bind(3, std::string(random.pick(kShopKinds)) + ' ' + random.pick(kShopNames));
        else
            insertClient.bindNull(3);
        insertClient.bind(4, kBranches[branch].code).bind(5, persona).run();
        clients.push_back({branch, persona});
    }

    Statement insertOrder(db,
                          "INSERT INTO pedidos (fecha, sucursal, persona, cliente, canal, piezas,"
                          " importe_centavos) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // The app slowly wins share over the period. 2024 on comes first, from
    // the stream that drew the people, so its orders keep their numbers and
    // figures; 2023, there to compare with, has a stream of its own.
    const sys_days first = sys_days{2024y / January / 1};
    // The 2024 period ends today, or on its first day if the clock is earlier, so it has at least
    // one day; being inserted first, its orders get the lowest pedido numbers.
    seedOrders(insertOrder, random, clients, staff, first, std::max(first, localToday()), 25.0, 45.0);
    SeedRandom random2023(20230101u);
    // 2023 runs up to the day before 2024 begins.
    seedOrders(insertOrder, random2023, clients, staff, sys_days{2023y / January / 1}, first - days{1}, 15.0, 25.0);
    // Serves the fecha BETWEEN range that every order query filters on.
    exec(db, "CREATE INDEX pedidos_fecha ON pedidos (fecha)");
}
