/*
 * Turns one JSON request body into a Reply with its status, body, quoted action and error detail.
 * handle() refuses over-nested or over-wide text before parsing, then parses without exceptions,
 * reads "action" and checks db_host. It then dispatches to one builder per action, which queries
 * DemoDatabase and returns an ordered JSON answer. Validation failures throw BadRequest and become
 * status 400 with an {"error": …} body; any other exception becomes 500 with a fixed message, its
 * text kept in detail. The kConcepts table drives both the ventas rows and the graficas series.
 */
#include "protocol.h"

#include "demo_database.h"

#include <json_nesting.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

// Answers keep their keys in the order written; requests are read into a
// sorted map, whose look-up and insertion need no search through every key.
using Json = nlohmann::ordered_json;
using Request = nlohmann::json;
using namespace std::chrono;

// Longest graficas range answered (about 20 years); keeps answers bounded.
constexpr std::int64_t kMaxWeeks = 1050;

struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string dump(const Json &json)
{
    // Compact output with non-ASCII left as UTF-8. Invalid UTF-8 is replaced with U+FFFD instead
    // of throwing, since request text is echoed back.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string trimmed(std::string_view s)
{
    // Only ASCII blanks are trimmed; an all-blank string gives an empty one.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// Request text quoted (JSON-escaped) for messages and the log, cut short if
// long without splitting a UTF-8 sequence.
std::string quoted(const std::string &text)
{
    constexpr std::size_t maxLength = 40;
    if (text.size() <= maxLength)
        return dump(text);
    std::size_t cut = maxLength;
    // Backs up over continuation bytes (10xxxxxx) so the cut falls before a sequence start.
    // Example: if byte 40 is the second byte of "é", the cut is 39.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return dump(text.substr(0, cut) + "...");
}

// Characters, not bytes, of UTF-8 text.
std::size_t characters(const std::string &text)
{
    // Counts bytes that are not continuation bytes: "año" is 4 bytes but 3 characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Why the text is refused before it is parsed: arrays and objects nested
// deeper than kMaxJsonDepth, or more than kMaxJsonMembers members in all.
std::optional<std::string> shapeFault(std::string_view text)
{
    // Runs on the raw text, so deep or oversized input never reaches the parser.
    switch (json_nesting::fault(text, kMaxJsonDepth, kMaxJsonMembers)) {
    case json_nesting::Fault::TooDeep:
        return "el JSON de la petición anida más de " + std::to_string(kMaxJsonDepth) + " niveles";
    case json_nesting::Fault::TooManyMembers:
        return "el JSON de la petición tiene más de " + std::to_string(kMaxJsonMembers) + " claves";
    case json_nesting::Fault::None:
        break;
    }
    return std::nullopt;
}

const std::string &param(const Request &request, const char *name)
{
    // Missing and non-string values are both refused. The returned reference lives as long as the
    // request.
    const auto it = request.find(name);
    if (it == request.end())
        throw BadRequest(std::string("falta el parámetro \"") + name + '"');
    if (!it->is_string())
        throw BadRequest(std::string("el parámetro \"") + name + "\" debe ser un texto");
    return it->get_ref<const std::string &>();
}

sys_days dayParam(const Request &request, const char *name)
{
    const std::string &text = param(request, name);
    // Exactly eight ASCII digits. Then ymd.ok() rejects impossible dates such as month 13 or a 29
    // February outside leap years, and years before 1900 are refused.
    const bool digits
        = text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        throw BadRequest(std::string("\"") + name + "\" debe ser una fecha AAAAMMDD, llegó " + quoted(text));
    const year_month_day ymd{year{std::stoi(text.substr(0, 4))},
                             month{static_cast<unsigned>(std::stoi(text.substr(4, 2)))},
                             day{static_cast<unsigned>(std::stoi(text.substr(6, 2)))}};
    if (!ymd.ok() || ymd.year() < year{1900})
        throw BadRequest(std::string("\"") + name + "\" no es una fecha válida: " + quoted(text));
    return sys_days{ymd};
}

double round2(double x)
{
    return std::round(x * 100.0) / 100.0;
}

double ratio(double numerator, double denominator)
{
    // A zero denominator gives 0, so averages over an empty period come out 0 rather than NaN or
    // infinity.
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

struct Concept {
    const char *label; // as answered; one keeps the stray blanks the real backend sends
    bool isCount;      // answered as an integer
    double (*value)(const ChannelTotals &);
};

// Table order sets the "orden" numbers 1 to 7 in ventas, and graficas looks its "tipo" up here.
const Concept kConcepts[] = {
    {"Pedidos", true, [](const ChannelTotals &t) { return double(t.orders); }},
    {"Clientes atendidos", true, [](const ChannelTotals &t) { return double(t.clients); }},
    {"Piezas", true, [](const ChannelTotals &t) { return double(t.pieces); }},
    {" Venta ", false, [](const ChannelTotals &t) { return t.cents / 100.0; }},
    {"Ticket promedio", false, [](const ChannelTotals &t) { return ratio(t.cents / 100.0, t.orders); }},
    {"Piezas por pedido", false, [](const ChannelTotals &t) { return ratio(t.pieces, t.orders); }},
    {"Venta por cliente", false, [](const ChannelTotals &t) { return ratio(t.cents / 100.0, t.clients); }},
};

// Both channels together; a client of both counts once.
ChannelTotals combined(const SalesTotals &s)
{
    return {s.app.orders + s.traditional.orders, s.clients, s.app.pieces + s.traditional.pieces,
            s.app.cents + s.traditional.cents};
}

Json number(const Concept &c, double value)
{
    // Counts are rounded to the nearest integer; money and averages to cents.
    if (c.isCount)
        return static_cast<std::int64_t>(std::llround(value));
    return round2(value);
}

std::string twoDecimals(double value)
{
    char text[48];
    // graficas sends values as two-decimal strings: 1234.5 becomes "1234.50".
    std::snprintf(text, sizeof text, "%.2f", round2(value));
    return text;
}

Json sucursales(DemoDatabase &db)
{
    Json rows = Json::array();
    for (const Branch &b : db.branches())
        rows.push_back({{"sucursal", b.code}, {"nombre_sucursal", b.name}});
    return {{"sucursales", std::move(rows)}};
}

// The "sucursales" filter, refused past its bound.
const std::string &branchFilter(const Request &request)
{
    const std::string &branches = param(request, "sucursales");
    // Measured in characters, so multibyte names do not reach the bound early.
    if (characters(branches) > kMaxBranchFilterCharacters)
        throw BadRequest("el filtro \"sucursales\" es demasiado largo (más de "
                         + std::to_string(kMaxBranchFilterCharacters) + " caracteres)");
    return branches;
}

Json vendedores(DemoDatabase &db, const Request &request)
{
    Json rows = Json::array();
    for (const Salesperson &s : db.salespeople(branchFilter(request)))
        rows.push_back({{"persona", s.code}, {"nombre_vendedor", s.name}});
    return {{"vendedores", std::move(rows)}};
}

Json clientes(DemoDatabase &db, const Request &request)
{
    const std::string &branches = branchFilter(request);
    const std::string &pattern = param(request, "valor");
    if (characters(pattern) > kMaxValorCharacters)
        throw BadRequest("el texto de búsqueda \"valor\" es demasiado largo (más de "
                         + std::to_string(kMaxValorCharacters) + " caracteres)");
    Json rows = Json::array();
    for (const Client &c : db.clients(branches, pattern)) {
        // nombre_comercial is always present, null when the client has no trade name.
        Json row = {{"cliente", c.code}, {"nombre_cliente", c.name}, {"nombre_comercial", nullptr}};
        if (c.tradeName)
            row["nombre_comercial"] = *c.tradeName;
        rows.push_back(std::move(row));
    }
    return {{"clientes", std::move(rows)}};
}

SalesFilter salesFilter(const Request &request, sys_days first, sys_days last)
{
    // Both dates are already valid days; an inverted range is refused before any query.
    if (first > last)
        throw BadRequest("\"inicio\" es posterior a \"termino\"");
    SalesFilter f;
    f.branches = branchFilter(request);
    f.salespeople = param(request, "vendedores");
    f.firstDay = isoDate(first);
    f.lastDay = isoDate(last);
    return f;
}

Json ventas(DemoDatabase &db, const Request &request)
{
    SalesFilter filter = salesFilter(request, dayParam(request, "inicio"), dayParam(request, "termino"));
    filter.clients = param(request, "clientes");
    const SalesTotals totals = db.sales(filter);
    const ChannelTotals all = combined(totals);

    Json rows = Json::array();
    int order = 0;
    for (const Concept &c : kConcepts) {
        const double app = c.value(totals.app);
        const double traditional = c.value(totals.traditional);
        // The total column uses the combined totals, so an average there is recomputed, not
        // summed: Ticket promedio total is all sales over all orders.
        const double sum = app + traditional;
        // The traditional share is 100 minus the app share, so the two add to 100: app 1 and
        // traditional 2 give 33.33 and 66.67. An empty sum gives 0 for both.
        const double appShare = sum == 0.0 ? 0.0 : round2(app * 100.0 / sum);
        const double traditionalShare = sum == 0.0 ? 0.0 : round2(100.0 - appShare);
        rows.push_back({{"orden", ++order},
                        {"concepto", c.label},
                        {"valor_app", number(c, app)},
                        {"valor_tradicional", number(c, traditional)},
                        {"valor_total", number(c, c.value(all))},
                        {"porcentaje_app", appShare},
                        {"porcentaje_tradicional", traditionalShare}});
    }
    return {{"ventas", std::move(rows)}};
}

Json graficas(DemoDatabase &db, const Request &request)
{
    // Compared after trimming both sides, so "Venta" matches the label " Venta ".
    const std::string tipo = trimmed(param(request, "tipo"));
    const auto chosen = std::find_if(std::begin(kConcepts), std::end(kConcepts),
                                     [&](const Concept &c) { return trimmed(c.label) == tipo; });
    if (chosen == std::end(kConcepts))
        throw BadRequest("\"tipo\" desconocido: " + quoted(tipo));

    const sys_days first = dayParam(request, "inicio");
    const sys_days last = dayParam(request, "termino");
    const SalesFilter filter = salesFilter(request, first, last);

    // Weeks run Sunday to Saturday.
    const sys_days origin = first - days{weekday{first}.c_encoding()};
    const sys_days end = last + days{6 - weekday{last}.c_encoding()};
    const std::int64_t weeks = ((end - origin).count() + 1) / 7;
    // Checked before the query, so an overlong range never reaches the database.
    if (weeks > kMaxWeeks)
        throw BadRequest("el periodo es demasiado largo (más de " + std::to_string(kMaxWeeks) + " semanas)");

    const auto totals = db.weeklySales(filter, isoDate(origin), static_cast<std::size_t>(weeks));
    Json rows = Json::array();
    for (std::int64_t i = 0; i < weeks; ++i) {
        const sys_days weekStart = origin + days{7 * i};
        // One totals entry per week is indexed from origin.
        const SalesTotals &week = totals[static_cast<std::size_t>(i)];
        // fecha_inicio is an object with the Sunday at midnight and a timezone, while
        // fecha_termino is the plain date of the Saturday.
        rows.push_back({{"fecha_inicio",
                         {{"date", isoDate(weekStart) + " 00:00:00.000000"},
                          {"timezone_type", 3},
                          {"timezone", "America/Mexico_City"}}},
                        {"fecha_termino", isoDate(weekStart + days{6})},
                        {"valor_app", twoDecimals(chosen->value(week.app))},
                        {"valor_tradicional", twoDecimals(chosen->value(week.traditional))}});
    }
    return {{"datos_grafica", std::move(rows)}};
}

} // namespace

std::string errorBody(const std::string &message)
{
    return dump(Json{{"error", message}});
}

Protocol::Protocol(std::optional<std::string> expectedDbHost) : m_expectedDbHost(std::move(expectedDbHost))
{
}

Reply Protocol::handle(DemoDatabase &db, const std::string &body) const
{
    Reply reply;
    try {
        if (const auto fault = shapeFault(body))
            throw BadRequest(*fault);
        const Request request = Request::parse(body, nullptr, false);
        if (request.is_discarded())
            throw BadRequest("el cuerpo de la petición no es JSON válido");
        if (!request.is_object())
            throw BadRequest("la petición debe ser un objeto JSON");
        const std::string &action = param(request, "action");
        // Set before the db_host check and the dispatch, so a refused request still carries its
        // action.
        reply.action = quoted(action);

        // A db_host that is present must be a string even when none is expected. When one is
        // expected it is required, and both sides are compared trimmed.
        if (request.contains("db_host") || m_expectedDbHost) {
            const std::string &host = param(request, "db_host");
            if (m_expectedDbHost && trimmed(host) != trimmed(*m_expectedDbHost))
                throw BadRequest("\"db_host\" no corresponde a este servidor: " + quoted(host));
        }

        Json answer;
        if (action.empty())
            return reply; // connection probe: 200 with an empty body
        else if (action == "comboSucursales")
            answer = sucursales(db);
        else if (action == "comboVendedoresSucursales")
            answer = vendedores(db, request);
        else if (action == "consultaClientesSucursales")
            answer = clientes(db, request);
        else if (action == "consultaVentasX")
            answer = ventas(db, request);
        else if (action == "graficas")
            answer = graficas(db, request);
        else
            throw BadRequest("acción desconocida: " + quoted(action));
        reply.body = dump(answer);
    } catch (const BadRequest &e) {
        reply.status = 400;
        reply.body = errorBody(e.what());
    } catch (const std::exception &e) {
        // The client gets only a fixed message; the exception's text goes to detail.
        reply.status = 500;
        reply.body = errorBody("error interno del servidor");
        reply.detail = e.what();
    }
    return reply;
}
