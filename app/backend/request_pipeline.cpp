#include "request_pipeline.h"

#include "answer_decoding.h"
#include "console_text.h"
#include "record_reading.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <new>

namespace request_pipeline {
namespace {

// Answers are decoded, echoed and read on one worker thread of their own, never on the
// user-interface thread. One thread reads them one after the other in the order they
// arrived, so their completions keep that order and the newest answer still wins.
QThreadPool& answerReaders()
{
    struct Readers : QThreadPool {
        Readers() { setMaxThreadCount(1); }
    };
    static Readers pool;
    return pool;
}

// Runs job on the reading thread, then completion with its result on the context's thread,
// unless the context went first: its watcher goes with it, and the job sees the cancellation.
template <class Result>
void onReadingThread(QObject* context, std::function<Result(const QPromise<Result>&)> job,
                     std::function<void(Result)> completion)
{
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, completion = std::move(completion)] {
        watcher->deleteLater();
        QFuture<Result> future = watcher->future();
        if (!future.isCanceled() && future.resultCount() > 0)
            completion(future.takeResult());
    });
    QFuture<Result> future = QtConcurrent::run(&answerReaders(), [job = std::move(job)](QPromise<Result>& promise) {
        Result result = job(promise);
        if (!promise.isCanceled())
            promise.addResult(std::move(result));
    });
    QObject::connect(watcher, &QObject::destroyed, [future]() mutable { future.cancel(); });
    watcher->setFuture(future);
}

// The answer's text: its compression undone, its bytes decoded by its charset.
std::string_view answerText(HttpAnswer& answer, std::string& converted)
{
    return answer_decoding::answerText(answer.body, answer.contentType, answer.contentEncoding,
                                       HttpPost::kMaxAnswerBytes, converted);
}

// One answer read, or why it could not be: a sentence for the user and the detail for the console.
template <class Record> struct Reading {
    QList<Record> records;
    QString error;
    QString detail;
};

// On the reading thread: the text, its echo, then the records.
template <class Record>
Reading<Record> readAnswer(HttpAnswer& answer, const char* key, bool echoAnswer, const std::function<bool()>& canceled)
{
    Reading<Record> reading;
    try {
        std::string converted;
        const std::string_view text = answerText(answer, converted);
        if (echoAnswer)
            writeToConsole(text);
        if (auto records = record_reading::fromText<Record>(text, key, canceled))
            reading.records = std::move(*records);
    } catch (const AnswerError& error) {
        reading.error = QString::fromUtf8(error.what());
        reading.detail = QString::fromUtf8(error.detail());
    } catch (const std::bad_alloc&) {
        reading.error = QStringLiteral("No hay memoria suficiente para leer la respuesta del servidor.");
        reading.detail = QStringLiteral("std::bad_alloc");
    } catch (const std::exception& error) {
        reading.error = QStringLiteral("No se pudo leer la respuesta del servidor.");
        reading.detail = QString::fromUtf8(error.what());
    }
    return reading;
}

QStringList withDetail(const QString& detail, const QStringList& trace)
{
    return detail.isEmpty() ? trace : QStringList{detail} + trace;
}

} // namespace

std::string envelope(const std::string& dbHost, const std::string& action, Parameters parameters)
{
    nlohmann::ordered_json object;
    object["db_host"] = dbHost;
    object["action"] = action;
    for (const auto& [key, value] : parameters)
        object[key] = value;
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpPost::Limits limits(const BackendTimeouts& timeouts, std::chrono::milliseconds deadline)
{
    return {timeouts.silence, deadline, timeouts.minimumBytes, timeouts.paceWindow};
}

void writeToConsole(std::string_view answer)
{
    std::string escaped;
    const std::string_view text = console_text::forConsole(answer, escaped);
    if (!text.empty()) // an empty view may hold no pointer at all, which fwrite may not take
        std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

template <class Record> void postAndRead(Post post, QObject* context, Done<Record> done, Failed failed)
{
    const QStringList trace = post.trace;
    const char* key = post.key;
    const bool echoAnswer = post.echoAnswer;
    HttpPost::send(context, post.url, std::move(post.body), post.limits, [=](HttpAnswer answer) {
        if (!answer.error.isEmpty())
            return failed({answer.error, withDetail(answer.detail, trace)});
        if (answer.status != 200)
            return failed({QStringLiteral("Error de conexión"),
                           QStringList{QStringLiteral("HTTP %1").arg(answer.status)} + trace});
        auto job = [answer = std::move(answer), key, echoAnswer](const QPromise<Reading<Record>>& promise) mutable {
            return readAnswer<Record>(answer, key, echoAnswer, [&promise] { return promise.isCanceled(); });
        };
        onReadingThread<Reading<Record>>(context, std::move(job), [=](Reading<Record> reading) {
            if (!reading.error.isEmpty())
                return failed({reading.error, withDetail(reading.detail, trace)});
            done(std::move(reading.records));
        });
    });
}

template void postAndRead<sucursales>(Post, QObject*, Done<sucursales>, Failed);
template void postAndRead<vendedores>(Post, QObject*, Done<vendedores>, Failed);
template void postAndRead<clientes>(Post, QObject*, Done<clientes>, Failed);
template void postAndRead<datos>(Post, QObject*, Done<datos>, Failed);
template void postAndRead<datosGraficas>(Post, QObject*, Done<datosGraficas>, Failed);

void readProbe(HttpAnswer answer, QObject* context, std::function<void(bool)> done)
{
    if (answer.body.isEmpty()) {
        writeToConsole({});
        return done(true);
    }
    auto job = [answer = std::move(answer)](const QPromise<bool>&) mutable {
        std::string converted;
        try {
            const std::string_view text = answerText(answer, converted);
            writeToConsole(text);
            return text.empty();
        } catch (const std::exception&) {
            return false; // a probe that cannot be read has failed; nothing is reported
        }
    };
    onReadingThread<bool>(context, std::move(job), std::move(done));
}

} // namespace request_pipeline
