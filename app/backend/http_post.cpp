#include "http_post.h"

#include "backend/backend_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

QList<QSslCertificate>& extraAuthorities()
{
    static QList<QSslCertificate> authorities = QSslCertificate::fromData(backend_config::kExtraCaPem, QSsl::Pem);
    return authorities;
}

QSslConfiguration& tlsConfiguration()
{
    // Setting the full list keeps the system's authorities trusted beside the extra one.
    static QSslConfiguration configuration = [] {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities());
        return c;
    }();
    return configuration;
}

// Errors below 200 are the connection's, and a broken transfer keeps no answer
// even when a status line arrived; Qt's error codes for 4xx and 5xx statuses lie above.
bool isTransportError(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    return error != QNetworkReply::NoError
        && (error < 200 || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

} // namespace

void HttpPost::setExtraAuthorities(QList<QSslCertificate> authorities)
{
    extraAuthorities() = std::move(authorities);
    tlsConfiguration().setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities());
}

HttpPost::HttpPost(QObject* context, Done done)
    : QObject(context), manager_(new QNetworkAccessManager(this)), done_(std::move(done))
{
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpPost::~HttpPost()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HttpPost::send(QObject* context, const QUrl& url, QByteArray body, Done done)
{
    Q_ASSERT(context);
    auto* post = new HttpPost(context, std::move(done));

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setSslConfiguration(tlsConfiguration());

    post->reply_ = post->manager_->post(request, body);
    connect(post->reply_, &QNetworkReply::downloadProgress, post, [post](qint64 received, qint64 total) {
        if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
            post->tooLarge_ = true;
            post->reply_->abort();
        }
    });
    connect(post->reply_, &QNetworkReply::finished, post, &HttpPost::finish);
}

void HttpPost::finish()
{
    HttpAnswer answer;
    if (tooLarge_) {
        answer.error = QStringLiteral("La respuesta del servidor supera el límite de %1 MiB")
                           .arg(kMaxAnswerBytes / (1024 * 1024));
    } else if (isTransportError(*reply_)) {
        answer.error = reply_->errorString();
    } else {
        answer.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply_->rawHeader("Content-Type");
        answer.body = reply_->readAll();
    }
    reply_->deleteLater();
    reply_ = nullptr;
    Done done = std::move(done_);
    deleteLater();
    done(std::move(answer));
}
