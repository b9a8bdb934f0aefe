#include "http_post.h"

#include "backend/backend_config.h"

#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {

QList<QSslCertificate>& extraAuthorities()
{
    static QList<QSslCertificate> authorities = QSslCertificate::fromData(backend_config::kExtraCaPem, QSsl::Pem);
    return authorities;
}

// The system's bundle file holds each authority once, where Qt's reading of
// the certificate folder meets each one twice (file and hash link).
QList<QSslCertificate> readSystemAuthorities()
{
#ifndef Q_OS_WIN // there they name \etc on the current drive, which any user may create
    for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        QFile file(QString::fromLatin1(bundle));
        if (file.open(QIODevice::ReadOnly))
            if (auto authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem); !authorities.isEmpty())
                return authorities;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

// Reading the system's authorities takes some 50 ms: it runs once, on a
// worker thread, so that the window is not kept waiting for it.
const QFuture<QList<QSslCertificate>>& systemAuthorities()
{
    static const QFuture<QList<QSslCertificate>> future = QtConcurrent::run(readSystemAuthorities);
    return future;
}

std::optional<QSslConfiguration>& cachedConfiguration()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

// The full list keeps the system's authorities trusted beside the extra one.
const QSslConfiguration& tlsConfiguration()
{
    auto& configuration = cachedConfiguration();
    if (!configuration) {
        configuration = QSslConfiguration::defaultConfiguration();
        configuration->setCaCertificates(systemAuthorities().result() + extraAuthorities());
    }
    return *configuration;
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

void HttpPost::prepare()
{
    systemAuthorities();
}

void HttpPost::setExtraAuthorities(QList<QSslCertificate> authorities)
{
    extraAuthorities() = std::move(authorities);
    cachedConfiguration().reset();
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
    post->request_ = QNetworkRequest(url);
    post->request_.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    post->body_ = std::move(body);

    const auto& authorities = systemAuthorities();
    if (authorities.isFinished()) {
        post->start();
        return;
    }
    auto* watcher = new QFutureWatcher<QList<QSslCertificate>>(post);
    connect(watcher, &QFutureWatcherBase::finished, post, &HttpPost::start);
    watcher->setFuture(authorities);
}

void HttpPost::start()
{
    request_.setSslConfiguration(tlsConfiguration());
    reply_ = manager_->post(request_, body_);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &HttpPost::finish);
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
