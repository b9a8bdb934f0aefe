#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// What came back for one POST: an answer with a status, or the client's error.
struct HttpAnswer {
    QString error; // non-empty when no complete answer arrived
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// One HTTPS POST on a connection of its own, with certificate verification
// against the system's authorities plus the configured extra one. It lives as
// a child of the caller's context object: when that object goes first, the
// request is aborted and the completion never runs.
class HttpPost : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(HttpAnswer)>;

    static constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;

    static void send(QObject* context, const QUrl& url, QByteArray body, Done done);

    // Starts loading the TLS library, so that the first request finds it loaded.
    static void prepare();

    // The authorities trusted in addition to the system's.
    static void setExtraAuthorities(QList<QSslCertificate> authorities);

private:
    HttpPost(QObject* context, Done done);
    ~HttpPost() override;
    void start();
    void finish();

    QNetworkAccessManager* manager_;
    QNetworkRequest request_;
    QByteArray body_;
    QNetworkReply* reply_ = nullptr;
    Done done_;
    bool tooLarge_ = false;
};
