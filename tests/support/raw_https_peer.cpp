/*
 * Serves each loopback TLS connection with bytes a test has scripted. The server's handler gathers
 * what arrives on a socket until the headers and the body they announce are in, then gives the
 * socket to a Playback. The Playback writes the pieces set by play(), each after its pause, and
 * then closes the connection or holds it. play() only replaces the pieces and the hold flag, so a
 * connection already being answered keeps the copy it was given.
 */
#include "raw_https_peer.h"

#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {

// A file that is missing or can't be opened gives an empty array, so the certificate or key built
// from it is empty rather than an error.
QByteArray fileBytes(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the request has come whole: its headers, then the body its Content-Length announces.
bool wholeRequest(const QByteArray& received)
{
    // Nothing can be judged before the blank line that ends the headers. For example, headers
    // ending at index 100 with Content-Length: 5 need at least 100 + 4 + 5 = 109 bytes.
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    qsizetype length = 0;
    for (const QByteArray& line : received.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    return received.size() >= end + 4 + length;
}

// Plays the pieces on one connection, each after its pause; it lives as the socket's child.
class Playback : public QObject {
public:
    // With the socket as its parent, the playback and its timer are deleted along with the socket.
    Playback(QSslSocket* socket, QList<RawHttpsPeer::Piece> pieces, bool hold)
        : QObject(socket), socket_(socket), pieces_(std::move(pieces)), hold_(hold)
    {
        timer_.setSingleShot(true);
        // Each timeout writes the piece that is due and schedules the next one; next_ moves
        // forward only here.
        connect(&timer_, &QTimer::timeout, this, [this] {
            socket_->write(pieces_[next_++].bytes);
            step();
        });
        // The first pause starts at once. With no pieces, the connection closes at once, or stays
        // silent when held.
        step();
    }

private:
    void step()
    {
        if (next_ < pieces_.size())
            timer_.start(pieces_[next_].pause);
        else if (!hold_)
            socket_->disconnectFromHost();
    }

    QSslSocket* socket_;
    QList<RawHttpsPeer::Piece> pieces_;
    bool hold_;
    qsizetype next_ = 0;
    QTimer timer_;
};

} // namespace

RawHttpsPeer::RawHttpsPeer(const char* certFile, const char* keyFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(fileBytes(certFile)));
    // The key is read as an elliptic-curve key.
    configuration.setPrivateKey(QSslKey(fileBytes(keyFile), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
            // An empty but non-null buffer, shared by every copy of the read lambda. Making it
            // null later marks the connection as answered.
            auto received = std::make_shared<QByteArray>("");
            const auto read = [this, socket, received] {
                if (received->isNull())
                    return; // answered already; whatever else comes is not read
                received->append(socket->readAll());
                if (wholeRequest(*received)) {
                    *received = QByteArray();
                    answer(socket);
                }
            };
            // The socket is the connection's context, so reading stops once the socket is deleted.
            connect(socket, &QIODevice::readyRead, socket, read);
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            // This catches bytes that were already buffered before readyRead was connected.
            read(); // what came with the handshake
        }
    });
    // The system picks the port, and origin() reports it.
    server_.listen(QHostAddress::LocalHost);
}

QString RawHttpsPeer::origin() const
{
    return QStringLiteral("https://localhost:%1").arg(server_.serverPort());
}

void RawHttpsPeer::play(QList<Piece> pieces, bool hold)
{
    pieces_ = std::move(pieces);
    hold_ = hold;
}

QList<RawHttpsPeer::Piece> RawHttpsPeer::repeated(const QByteArray& bytes, int count, std::chrono::milliseconds pause)
{
    return QList<Piece>(count, Piece{pause, bytes});
}

// The playback copies pieces_ and hold_ as they are at this moment.
void RawHttpsPeer::answer(QSslSocket* socket)
{
    new Playback(socket, pieces_, hold_);
}
