// A backend in the test's own process for the screens: each action answers
// from a table of JSON texts (the client search by its pattern, the summary by
// its start), read into records by the program's own record reading, on a
// later turn of the event loop and only while the request's context lives.
// Every request is recorded as the envelope the program would send, and a
// client search can be held until the test lets it answer. The saved choices
// go to the real preference store.
#pragma once

#include "backend/saved_choices.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>

class ScriptedBackend : public SavedChoicesSource {
public:
    // An action's answer: the body read as the backend's JSON, or with a status
    // other than 200, "Error de conexión". An action without one answers 404.
    void answer(const std::string& action, std::string body, int status = 200);
    void answerClientes(const std::string& valor, std::string body, int status = 200);
    // The summary of a period starting on inicio ("yyyyMMdd"), in place of the action's answer.
    void answerSummary(const std::string& inicio, std::string body, int status = 200);
    // Client searches for this pattern wait until release().
    void hold(const std::string& valor);
    void release();
    // Answers given for the held pattern, once released.
    int heldAnswered() const { return heldAnswered_; }

    // The requests received, in order, each as its envelope's action and parameters.
    QList<nlohmann::json> requests() const { return requests_; }
    QStringList actions() const;
    void forget() { requests_.clear(); }

    void getSucursales(QObject* context, Done<sucursales> done, Failed failed) override;
    void getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed) override;
    void getClientes(const QString& sucursales, const QString& valor, QObject* context, Done<clientes> done,
                     Failed failed) override;
    void getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                    const QString& inicio, const QString& termino, QObject* context, Done<datos> done,
                    Failed failed) override;
    void getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                         const QString& inicio, const QString& termino, QObject* context, Done<datosGraficas> done,
                         Failed failed) override;

private:
    struct Answer {
        int status = 200;
        std::string body;
    };
    template <class Record>
    void reply(const nlohmann::json& request, const char* key, QObject* context, Done<Record> done, Failed failed);

    std::map<std::string, Answer> answers_;
    QList<nlohmann::json> requests_;
    std::optional<std::string> held_;
    QList<std::function<void()>> heldReplies_;
    int heldAnswered_ = 0;
};

// The text of a request's member, empty when it is missing.
QString field(const nlohmann::json& request, const char* key);
