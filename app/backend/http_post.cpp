#include "http_post.h"

#include "backend/backend_config.h"

#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>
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

// The system's authorities plus the extra ones. Left alone, Qt has the TLS
// library look the system's authorities up by name in the system's
// certificate folder, only when a chain needs one; it keeps doing so when
// authorities are added from a file, but stops as soon as a list is set or
// added from memory, and then every system authority (some 140, 50 ms of
// parsing and a few MiB) must be read in. So the extra authorities reach the
// configuration through a file of their own, in a private folder.
QSslConfiguration configurationTrusting(const QList<QSslCertificate>& extra)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (extra.isEmpty())
        return configuration;
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("authorities.pem")));
    if (folder.isValid() && file.open(QIODevice::WriteOnly)) {
        for (const QSslCertificate& authority : extra)
            file.write(authority.toPem());
        file.close();
        // Every one of them read back, or none is relied on.
        if (configuration.addCaCertificates(file.fileName()) && configuration.caCertificates().size() == extra.size())
            return configuration;
    }
    // No private folder: the whole list, read in.
    configuration.setCaCertificates(readSystemAuthorities() + extra);
    return configuration;
}

// Loading the TLS library and its backend takes some 10 ms: it runs once, on
// a worker thread, so that the window is not kept waiting for it.
const QFuture<QSslConfiguration>& preparedConfiguration()
{
    static const QFuture<QSslConfiguration> future =
        QtConcurrent::run([] { return configurationTrusting(extraAuthorities()); });
    return future;
}

std::optional<QSslConfiguration>& cachedConfiguration()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

const QSslConfiguration& tlsConfiguration()
{
    auto& configuration = cachedConfiguration();
    if (!configuration)
        configuration = preparedConfiguration().result();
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
    preparedConfiguration();
}

void HttpPost::setExtraAuthorities(QList<QSslCertificate> authorities)
{
    extraAuthorities() = std::move(authorities);
    cachedConfiguration() = configurationTrusting(extraAuthorities());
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

    const auto& configuration = preparedConfiguration();
    if (configuration.isFinished()) {
        post->start();
        return;
    }
    auto* watcher = new QFutureWatcher<QSslConfiguration>(post);
    connect(watcher, &QFutureWatcherBase::finished, post, &HttpPost::start);
    watcher->setFuture(configuration);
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
