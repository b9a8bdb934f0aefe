// An HTTPS peer on loopback that answers every request with bytes a test writes itself,
// piece by piece with pauses between them: headers no server library would send, headers
// that trickle in, or an answer that never ends. It runs on the thread that creates it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>

#include <chrono>

class QSslSocket;

class RawHttpsPeer : public QObject {
public:
    struct Piece {
        std::chrono::milliseconds pause; // before the bytes
        QByteArray bytes;
    };

    RawHttpsPeer(const char* certFile, const char* keyFile);

    QString origin() const; // https://localhost:PORT

    // What each request gets from now on; after the last piece the connection closes, or
    // stays open without another byte when hold is set.
    void play(QList<Piece> pieces, bool hold = false);

    // The same bytes, count times, each after the pause.
    static QList<Piece> repeated(const QByteArray& bytes, int count, std::chrono::milliseconds pause);

private:
    void answer(QSslSocket* socket);

    QSslServer server_;
    QList<Piece> pieces_;
    bool hold_ = false;
};
