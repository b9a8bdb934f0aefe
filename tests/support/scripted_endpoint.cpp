/*
 * Runs a cpp-httplib TLS server on its own thread, bound to a free loopback port. Every POST,
 * whatever its path, is recorded under the mutex. It is then given to the handler set for that
 * exact path, or answered 404. answer(), handle() and hang() set handlers from the test's thread.
 * A hanging handler waits on a condition variable until clear() starts a new round. The destructor
 * calls clear() before stopping the server, so hanging requests are let go before the thread is
 * joined.
 */
#include "scripted_endpoint.h"

#include <httplib.h>

ScriptedEndpoint::ScriptedEndpoint(const char* certFile, const char* keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile, keyFile))
{
    // Nagle's algorithm is off, so small answers are not delayed.
    server_->set_tcp_nodelay(true);
    server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // The handler is copied under the lock and run outside it. This lets a handler such as
        // hang()'s take mutex_ itself without a deadlock.
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            received_.append({QString::fromStdString(request.path),
                              QByteArray::fromStdString(request.get_header_value("Content-Type")),
                              QByteArray::fromStdString(request.body), request.remote_port});
            const auto it = handlers_.find(request.path);
            if (it != handlers_.end())
                handler = it->second;
        }
        if (handler)
            handler(request, response);
        else
            response.status = 404;
    });
    // Binding before the thread starts means port_ is known when the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The constructor waits until the thread is listening, so a request sent right after
    // construction is served.
    while (!server_->is_running())
        std::this_thread::yield();
}

ScriptedEndpoint::~ScriptedEndpoint()
{
    // Releasing hanging handlers first lets stop() and join() finish.
    clear();
    server_->stop();
    thread_.join();
}

QString ScriptedEndpoint::origin() const
{
    return QStringLiteral("https://localhost:%1").arg(port_);
}

void ScriptedEndpoint::answer(const QString& path, int status, const QByteArray& contentType, const QByteArray& body)
{
    handle(path, [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        // A null contentType sends the body with an empty content type.
        if (contentType.isNull())
            response.set_content(body.toStdString(), "");
        else
            response.set_content(body.toStdString(), contentType.toStdString());
    });
}

void ScriptedEndpoint::handle(const QString& path, Handler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[path.toStdString()] = std::move(handler);
}

QList<ScriptedEndpoint::Received> ScriptedEndpoint::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedEndpoint::hang(const QString& path)
{
    handle(path, [this](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        // The round at the time the request arrived. Only clear() changes it, so spurious wakeups
        // go back to waiting.
        const int round = hangingRound_;
        hangingReleased_.wait(lock, [&] { return hangingRound_ != round; });
        // A released request gets 503.
        response.status = 503;
    });
}

void ScriptedEndpoint::clear()
{
    {
        std::lock_guard lock(mutex_);
        received_.clear();
        handlers_.clear();
        ++hangingRound_;
    }
    // The waiters are notified after the lock is released.
    hangingReleased_.notify_all();
}

void ScriptedEndpoint::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}
