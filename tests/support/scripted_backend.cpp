/*
 * Answers the screens' requests inside the test process. Each get method builds the envelope the
 * program would send and passes it to reply(). reply() records the envelope and looks for an
 * answer by action and client pattern, then by action and period start, then by action alone. It
 * completes the request on a later turn of the event loop. A held client search keeps its
 * completion in heldReplies_ until release() runs them in the order they arrived. Bodies are read
 * with the program's own record reading, so a malformed body fails the way a network answer would.
 */
#include "scripted_backend.h"

#include "backend/record_reading.h"

#include <QPointer>
#include <QTimer>

namespace {

nlohmann::json envelope(const char* action, std::initializer_list<std::pair<const char*, QString>> parameters)
{
    // Every parameter becomes a JSON string, so field() reads it back as text.
    nlohmann::json request{{"action", action}};
    for (const auto& [key, value] : parameters)
        request[key] = value.toStdString();
    return request;
}

} // namespace

void ScriptedBackend::answer(const std::string& action, std::string body, int status)
{
    // A later answer for the same key replaces the earlier one.
    answers_[action] = {status, std::move(body)};
}

void ScriptedBackend::answerClientes(const std::string& valor, std::string body, int status)
{
    // The newline joins the action and the pattern into the key that reply() tries first. For
    // example, the pattern "ana" gives "consultaClientesSucursales\nana".
    answer("consultaClientesSucursales\n" + valor, std::move(body), status);
}

void ScriptedBackend::answerSummary(const std::string& inicio, std::string body, int status)
{
    // The "@" marks the key as a period start, which reply()'s second lookup matches.
    answer("consultaVentasX\n@" + inicio, std::move(body), status);
}

void ScriptedBackend::hold(const std::string& valor)
{
    // Only searches whose valor equals this exactly are held.
    held_ = valor;
}

void ScriptedBackend::release()
{
    // held_ is cleared first, so searches sent after release() are answered at once.
    held_.reset();
    // The list is swapped out, leaving heldReplies_ empty. Each reply run here still completes on
    // a later turn.
    const QList<std::function<void()>> replies = std::exchange(heldReplies_, {});
    for (const auto& replyNow : replies)
        replyNow();
}

QStringList ScriptedBackend::actions() const
{
    QStringList list;
    for (const auto& request : requests_)
        list << field(request, "action");
    return list;
}

template <class Record>
void ScriptedBackend::reply(const nlohmann::json& request, const char* key, QObject* context, Done<Record> done,
                            Failed failed)
{
    requests_.append(request);
    const std::string action = request.value("action", "");
    const std::string valor = request.value("valor", "");
    // For a summary with no valor, the keys tried are "consultaVentasX\n", then
    // "consultaVentasX\n@" followed by the inicio, then "consultaVentasX".
    auto it = answers_.find(action + '\n' + valor);
    if (it == answers_.end())
        it = answers_.find(action + "\n@" + request.value("inicio", ""));
    if (it == answers_.end())
        it = answers_.find(action);
    // With no entry in the table, the request gets a 404 with an empty body.
    const Answer answer = it == answers_.end() ? Answer{404, {}} : it->second;
    // An unset held_ is nullopt, which equals no string, so nothing is held while no pattern is
    // set.
    const bool held = held_ == valor && action == "consultaClientesSucursales";
    const QStringList trace{QStringLiteral("ScriptedBackend (\"%1\")").arg(QString::fromStdString(action))};
    // Later, as an answer from the network comes, and never to a context that is gone.
    auto replyNow = [this, held, answer, key, context = QPointer<QObject>(context), done = std::move(done),
                     failed = std::move(failed), trace] {
        if (held)
            ++heldAnswered_;
        // The QPointer becomes null when the context is destroyed, so the check inside drops
        // completions meant for objects that are gone.
        QTimer::singleShot(0, context.data(), [=] {
            if (!context)
                return;
            // Any status other than 200 fails with the connection text, then "HTTP" and the
            // status, then the trace. For example, a missing answer gives "HTTP 404".
            if (answer.status != 200)
                return failed({QStringLiteral("Error de conexión"),
                               QStringList{QStringLiteral("HTTP %1").arg(answer.status)} + trace});
            std::optional<QList<Record>> records;
            try {
                // key names the JSON member that holds the records, such as "ventas". A body that
                // can't be read throws AnswerError, which turns into failed.
                records = record_reading::fromText<Record>(answer.body, key);
            } catch (const AnswerError& error) {
                return failed({QString::fromUtf8(error.what()), trace});
            }
            // records was set by fromText when it returned without throwing.
            done(std::move(*records));
        });
    };
    // A held search waits in heldReplies_, and release() runs it later.
    if (held)
        heldReplies_.append(std::move(replyNow));
    else
        replyNow();
}

void ScriptedBackend::getSucursales(QObject* context, Done<sucursales> done, Failed failed)
{
    // The branch list takes no parameters, so the envelope holds only the action.
    reply(envelope("comboSucursales", {}), "sucursales", context, std::move(done), std::move(failed));
}

void ScriptedBackend::getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed)
{
    reply(envelope("comboVendedoresSucursales", {{"sucursales", sucursales}}), "vendedores", context, std::move(done),
          std::move(failed));
}

void ScriptedBackend::getClientes(const QString& sucursales, const QString& valor, QObject* context,
                                  Done<clientes> done, Failed failed)
{
    reply(envelope("consultaClientesSucursales", {{"sucursales", sucursales}, {"valor", valor}}), "clientes", context,
          std::move(done), std::move(failed));
}

void ScriptedBackend::getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                                 const QString& inicio, const QString& termino, QObject* context, Done<datos> done,
                                 Failed failed)
{
    reply(envelope("consultaVentasX",
                   {{"sucursales", sucursales},
                    {"vendedores", vendedores},
                    {"clientes", clientes},
                    {"inicio", inicio},
                    {"termino", termino}}),
          "ventas", context, std::move(done), std::move(failed));
}

void ScriptedBackend::getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                                      const QString& inicio, const QString& termino, QObject* context,
                                      Done<datosGraficas> done, Failed failed)
{
    reply(envelope("graficas",
                   {{"sucursales", sucursales},
                    {"vendedores", vendedores},
                    {"tipo", tipo},
                    {"inicio", inicio},
                    {"termino", termino}}),
          "datos_grafica", context, std::move(done), std::move(failed));
}

QString field(const nlohmann::json& request, const char* key)
{
    // A missing member gives an empty string.
    return QString::fromStdString(request.value(key, std::string()));
}
