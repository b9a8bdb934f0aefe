#include "http_post.h"

#include "answer_decoding.h"
#include "trusted_authorities.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

const QString kNoAnswerInTime = QStringLiteral("El servidor no respondió a tiempo.");
const QString kInvalidAnswer = QStringLiteral("La respuesta del servidor no es válida.");

// A Content-Length value: decimal digits, or the same digits repeated in a list (RFC 9112, 6.3).
bool isContentLength(const QByteArray& value)
{
    const QList<QByteArray> lengths = value.split(',');
    for (const QByteArray& length : lengths) {
        const QByteArray digits = length.trimmed();
        if (digits.isEmpty() || digits != lengths.first().trimmed()
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    return true;
}

// Errors below 200 are the connection's, and a broken transfer keeps no answer
// even when a status line arrived; Qt's error codes for 4xx and 5xx statuses lie above.
bool isTransportError(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    return error != QNetworkReply::NoError
        && (error < 200 || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

// The user sees a sentence of ours; the client's own text, often in English, goes to the console.
QString failureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("El servidor rechazó la conexión.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("El servidor cerró la conexión antes de terminar la respuesta.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("No se encontró el servidor.");
    // Qt reports an expired transfer timeout as a cancellation; we cancel nothing else that reaches here.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return kNoAnswerInTime;
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("No se pudo establecer una conexión segura con el servidor.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("No hay conexión con la red.");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return kInvalidAnswer;
    default:
        break;
    }
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return QStringLiteral("No se pudo conectar con el servidor a través del proxy.");
    return QStringLiteral("No se pudo conectar con el servidor.");
}

} // namespace

HttpPost::HttpPost(QObject* context, Limits limits, Done done)
    : QObject(context), manager_(new QNetworkAccessManager(this)), limits_(limits), done_(std::move(done))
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

void HttpPost::send(QObject* context, const QUrl& url, QByteArray body, Limits limits, Done done)
{
    Q_ASSERT(context);
    auto* post = new HttpPost(context, limits, std::move(done));
    post->request_ = QNetworkRequest(url);
    post->request_.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    // Named by us, the codings are left for the reading thread to undo (Qt names the same ones
    // when left to itself, and then expands the answer on the user-interface thread).
    post->request_.setRawHeader("Accept-Encoding", answer_decoding::kAcceptedEncodings);
    post->body_ = std::move(body);

    const auto& configuration = trusted_authorities::whenReady();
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
    request_.setSslConfiguration(trusted_authorities::configuration());
    // Per inactivity: every byte that arrives starts the wait again.
    request_.setTransferTimeout(int(limits_.silence.count()));
    reply_ = manager_->post(request_, body_);
    // Read as bytes arrive, so that the size cap holds at any moment.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        headersSeen_ = true;
        // Qt takes a length that is no number for no length at all, and then waits for the
        // connection's end, which a kept-alive connection never brings.
        if (reply_->hasRawHeader("Content-Length") && !isContentLength(reply_->rawHeader("Content-Length")))
            return stop(Stop::Malformed,
                        "Content-Length: " + QString::fromLatin1(reply_->rawHeader("Content-Length").left(40)));
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes)
            return stop(Stop::TooLarge);
        if (length.isValid())
            received_.reserve(qsizetype(length.toLongLong()));
        // Asked once the request runs, when the client passes it on to its network thread.
        reply_->setReadBufferSize(kReadBufferBytes);
    });
    connect(reply_, &QNetworkReply::readyRead, this, &HttpPost::receive);
    connect(reply_, &QNetworkReply::finished, this, &HttpPost::finish);
    if (limits_.deadline.count() > 0)
        QTimer::singleShot(limits_.deadline, this, [this] { stop(Stop::Deadline); });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received) { arrived_ = received; });
    if (limits_.minimumBytes > 0 && limits_.paceWindow.count() > 0) {
        paceSamples_ = {0};
        auto* pace = new QTimer(this);
        pace->setInterval(std::max(limits_.paceWindow / kPaceSlices, std::chrono::milliseconds(1)));
        connect(pace, &QTimer::timeout, this, &HttpPost::checkPace);
        pace->start();
    }
}

// What arrived over the last window, checked a few times in each: a sliding window,
// as precise as one slice of it.
void HttpPost::checkPace()
{
    paceSamples_.append(arrived_);
    if (paceSamples_.size() > kPaceSlices + 1)
        paceSamples_.removeFirst();
    if (paceSamples_.size() == kPaceSlices + 1 && paceSamples_.last() - paceSamples_.first() < limits_.minimumBytes)
        stop(Stop::TooSlow);
}

void HttpPost::receive()
{
    if (stopped_ != Stop::None || !reply_)
        return;
    // A slice at a time, so that a backlog of bytes never holds the event loop for long,
    // and never more than one byte past the cap.
    const qint64 room = kMaxAnswerBytes + 1 - received_.size();
    received_.append(reply_->read(std::min(kReadBufferBytes, room)));
    if (received_.size() > kMaxAnswerBytes)
        return stop(Stop::TooLarge);
    if (reply_->bytesAvailable() > 0 && !receiving_) {
        receiving_ = true;
        QTimer::singleShot(0, this, [this] {
            receiving_ = false;
            receive();
        });
    }
}

void HttpPost::stop(Stop reason, QString detail)
{
    if (stopped_ != Stop::None || !reply_ || reply_->isFinished())
        return;
    stopped_ = reason;
    stopDetail_ = std::move(detail);
    received_ = QByteArray();
    // Not from inside the reply's own signal, which Qt does not expect.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (reply_)
                reply_->abort();
        },
        Qt::QueuedConnection);
}

void HttpPost::finish()
{
    if (stopped_ == Stop::None && !isTransportError(*reply_)) {
        received_.append(reply_->read(kMaxAnswerBytes + 1 - received_.size())); // what is left in the client's buffer
        if (received_.size() > kMaxAnswerBytes)
            stopped_ = Stop::TooLarge;
    }
    HttpAnswer answer;
    if (stopped_ == Stop::TooLarge) {
        answer.error = QStringLiteral("La respuesta del servidor supera el límite de %1 MiB")
                           .arg(kMaxAnswerBytes / (1024 * 1024));
    } else if (stopped_ == Stop::Deadline) {
        answer.error = kNoAnswerInTime;
        answer.detail = QStringLiteral("sin respuesta completa en %1 ms").arg(limits_.deadline.count());
    } else if (stopped_ == Stop::Malformed) {
        answer.error = kInvalidAnswer;
        answer.detail = stopDetail_;
    } else if (stopped_ == Stop::TooSlow) {
        answer.error = kNoAnswerInTime;
        answer.detail = QStringLiteral("menos de %1 bytes recibidos en %2 ms")
                            .arg(limits_.minimumBytes)
                            .arg(limits_.paceWindow.count());
    } else if (isTransportError(*reply_)) {
        answer.error = failureText(reply_->error());
        answer.detail = reply_->errorString();
        // Qt sees no byte of the headers before the last one, so a wait that ends before them
        // says only that they did not come whole.
        if (reply_->error() == QNetworkReply::OperationCanceledError)
            answer.detail = headersSeen_
                ? QStringLiteral("nada más recibido en %1 ms, tras %2 bytes").arg(limits_.silence.count()).arg(arrived_)
                : QStringLiteral("sin encabezados completos en %1 ms").arg(limits_.silence.count());
    } else {
        answer.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply_->rawHeader("Content-Type");
        answer.contentEncoding = reply_->rawHeader("Content-Encoding");
        answer.body = std::move(received_);
    }
    received_ = QByteArray();
    reply_->deleteLater();
    reply_ = nullptr;
    Done done = std::move(done_);
    deleteLater();
    done(std::move(answer));
}
