// A scripted backend on the primary path: the probe succeeds, each action
// answers from a table (the client search by its pattern), every request is
// recorded, and a client search can be held until the test lets it answer.
#pragma once

#include "support/scripted_endpoint.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class FakeBackend {
public:
    FakeBackend();
    ~FakeBackend();

    void answer(const std::string& action, std::string body, int status = 200);
    void answerClientes(const std::string& valor, std::string body, int status = 200);
    // The summary of a period starting on inicio ("yyyyMMdd"), in place of the action's answer.
    void answerSummary(const std::string& inicio, std::string body, int status = 200);
    // Client searches for this pattern wait until release().
    void hold(const std::string& valor);
    void release();
    // Answers written for the held pattern, once released.
    int heldAnswered() const;

    // The requests received, in order, probes left out.
    QList<nlohmann::json> requests() const;
    QStringList actions() const;
    void forget() { endpoint_.clearReceived(); }
    QString origin() const { return endpoint_.origin(); }

private:
    ScriptedEndpoint endpoint_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::optional<std::string> held_;
    std::string heldOnce_;
    int heldAnswered_ = 0;
    std::map<std::string, std::pair<int, std::string>> answers_;
};

// The text of a request's member, empty when it is missing.
QString field(const nlohmann::json& request, const char* key);
