// The steps every backend operation shares once its endpoint is known: the
// request body, the POST with its waits, the status checked, and the answer
// decoded, echoed and read into records on a worker thread. The completions
// come on the context's thread, in the order the answers arrived, and only
// while the context object lives.
#pragma once

#include "backend_timeouts.h"
#include "data_source.h"
#include "http_post.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace request_pipeline {

using Parameters = std::initializer_list<std::pair<const char*, std::string>>;
template <class Record> using Done = std::function<void(QList<Record>)>;
using Failed = std::function<void(const BackendFailure&)>;

// The request body: {"db_host", "action", parameters...} written compactly in raw UTF-8.
std::string envelope(const std::string& dbHost, const std::string& action, Parameters parameters);

// Every request's waits; the probe's whole answer has a deadline besides.
HttpPost::Limits limits(const BackendTimeouts& timeouts, std::chrono::milliseconds deadline = {});

// What the operation posts, where, and what it reads back: the records under key, the
// answer's text echoed on the console when echoAnswer. trace names the request for the console.
struct Post {
    QUrl url;
    QByteArray body;
    HttpPost::Limits limits;
    QStringList trace;
    const char* key;
    bool echoAnswer;
};

// The POST, then its answer read on the reading thread; for the five records the backend sends.
template <class Record> void postAndRead(Post post, QObject* context, Done<Record> done, Failed failed);

// The probe's answer: true when it is empty, read on the reading thread as any answer is
// (compressed, even an empty text has bytes); echoed there. An answer that cannot be read is false.
void readProbe(HttpAnswer answer, QObject* context, std::function<void(bool)> done);

// The echo of an answer's text on standard output, escaped for a terminal.
void writeToConsole(std::string_view answer);

} // namespace request_pipeline
