// A real HTTPS server on loopback whose answers a test scripts per path,
// recording every request it receives.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

class ScriptedEndpoint {
public:
    struct Received {
        QString path;
        QByteArray contentType;
        QByteArray body;
        int remotePort = 0;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    ScriptedEndpoint(const char* certFile, const char* keyFile);
    ~ScriptedEndpoint();

    QString origin() const; // https://localhost:PORT
    int port() const { return port_; }

    // The answer for a path; a path without one answers 404.
    void answer(const QString& path, int status, const QByteArray& contentType, const QByteArray& body);
    void handle(const QString& path, Handler handler);
    // Requests on the path are read and never answered, until clear() or the endpoint's end.
    void hang(const QString& path);

    QList<Received> received() const;
    void clear();
    void clearReceived(); // keeps the handlers

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    QList<Received> received_;
    std::map<std::string, Handler> handlers_;
    std::condition_variable hangingReleased_;
    int hangingRound_ = 0; // a new round lets every hanging request go
};
