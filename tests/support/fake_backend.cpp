/*
 * Serves canned JSON answers on one HTTPS path for tests. A request's action and valor choose an
 * answer registered under "action\nvalor", else "action\n@inicio", else the bare action; otherwise
 * the reply is 404. hold makes requests carrying one valor wait in the handler until release, so a
 * test controls the order of answers. answers_ and the hold state are shared between the handler
 * threads and the test under mutex_.
 */
#include "fake_backend.h"

#include <httplib.h>

namespace {
const std::string kPrimaryPath = "/phpapi/talvoro.php";
}

FakeBackend::FakeBackend() : endpoint_(DEMO_CERT_FILE, DEMO_KEY_FILE)
{
    endpoint_.handle(QString::fromStdString(kPrimaryPath), [this](const httplib::Request& request, httplib::Response& response) {
        // Parsing without exceptions turns bad JSON into a non-object, which is treated like a
        // body with no action.
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        const std::string action = body.is_object() ? body.value("action", "") : "";
        if (action.empty())
            return; // the probe: 200 with an empty body
        const std::string valor = body.value("valor", "");
        std::unique_lock lock(mutex_);
        // Waits only while held_ equals this valor; release clears held_ and wakes every waiting
        // request.
        released_.wait(lock, [&] { return held_ != valor; });
        auto it = answers_.find(action + '\n' + valor);
        if (it == answers_.end())
            it = answers_.find(action + "\n@" + body.value("inicio", ""));
        if (it == answers_.end())
            it = answers_.find(action);
        if (it == answers_.end()) {
            response.status = 404;
            return;
        }
        response.status = it->second.first;
        response.set_content(it->second.second, "application/json; charset=utf-8");
        // Counts answers given to the held valor, even after it is released.
        if (valor == heldOnce_)
            ++heldAnswered_;
    });
}

FakeBackend::~FakeBackend()
{
    // Releasing first means no handler is left blocked while the server shuts down.
    release();
}

void FakeBackend::answer(const std::string& action, std::string body, int status)
{
    std::lock_guard lock(mutex_);
    // A later call for the same key replaces the earlier answer.
    answers_[action] = {status, std::move(body)};
}

void FakeBackend::answerClientes(const std::string& valor, std::string body, int status)
{
    answer("consultaClientesSucursales\n" + valor, std::move(body), status);
}

void FakeBackend::answerSummary(const std::string& inicio, std::string body, int status)
{
    answer("consultaVentasX\n@" + inicio, std::move(body), status);
}

void FakeBackend::hold(const std::string& valor)
{
    std::lock_guard lock(mutex_);
    held_ = heldOnce_ = valor;
}

void FakeBackend::release()
{
    {
        std::lock_guard lock(mutex_);
        held_.reset();
    }
    released_.notify_all();
}

int FakeBackend::heldAnswered() const
{
    std::lock_guard lock(mutex_);
    return heldAnswered_;
}

QList<nlohmann::json> FakeBackend::requests() const
{
    QList<nlohmann::json> list;
    // Bodies without an action, such as probes, are left out.
    for (const auto& received : endpoint_.received()) {
        auto body = nlohmann::json::parse(received.body.toStdString(), nullptr, false);
        if (body.is_object() && body.value("action", "") != "")
            list.append(body);
    }
    return list;
}

QStringList FakeBackend::actions() const
{
    QStringList list;
    for (const auto& body : requests())
        list << QString::fromStdString(body["action"].get<std::string>());
    return list;
}

QString field(const nlohmann::json& request, const char* key)
{
    return QString::fromStdString(request.value(key, std::string()));
}
