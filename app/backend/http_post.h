#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// What came back for one POST: an answer with a status, or the client's error.
struct HttpAnswer {
    QString error;  // non-empty when no complete answer arrived: a Spanish sentence for the user
    QString detail; // what the HTTP client itself said, for the console
    int status = 0;
    QByteArray contentType;
    QByteArray contentEncoding; // the body is still compressed in it; the reader undoes it
    QByteArray body;
};

// One HTTPS POST on a connection of its own, with certificate verification
// against the system's authorities plus the configured extra one. A compressed
// answer is handed over as it came: Qt would expand it on this thread. It lives as
// a child of the caller's context object: when that object goes first, the
// request is aborted and the completion never runs.
class HttpPost : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(HttpAnswer)>;

    static constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;
    // The most read from the client in one turn of the event loop.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    struct Limits {
        std::chrono::milliseconds silence;                                 // no byte received for this long: fail
        std::chrono::milliseconds deadline = std::chrono::milliseconds(0); // the whole answer, if non-zero
        // Fewer than minimumBytes received in any window of paceWindow: fail. None when zero.
        qint64 minimumBytes = 0;
        std::chrono::milliseconds paceWindow = std::chrono::milliseconds(0);
    };

    static void send(QObject* context, const QUrl& url, QByteArray body, Limits limits, Done done);

private:
    enum class Stop { None, TooLarge, Deadline, TooSlow, Malformed };
    static constexpr int kPaceSlices = 10; // checks of the pace in each of its windows

    HttpPost(QObject* context, Limits limits, Done done);
    ~HttpPost() override;
    void start();
    void receive();
    void checkPace();
    void stop(Stop reason, QString detail = {});
    void finish();

    QNetworkAccessManager* manager_;
    QNetworkRequest request_;
    QByteArray body_;
    Limits limits_;
    QNetworkReply* reply_ = nullptr;
    QByteArray received_;
    Done done_;
    Stop stopped_ = Stop::None;
    QString stopDetail_; // for the console
    bool headersSeen_ = false;
    bool receiving_ = false;    // a slice of what is waiting is due on the next turn
    qint64 arrived_ = 0;        // body bytes the client has received so far
    QList<qint64> paceSamples_; // arrived_ at each tick of the pace check, over the last window
};
