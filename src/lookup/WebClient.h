#pragma once

#include "HttpTransport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>

namespace lookup {

// HTTP GETs one at a time, as the web services ask of their clients: a request starts a second
// or more after the last one ended, so they arrive at least a second apart; a 503 is answered
// by waiting longer each time (or as long as Retry-After says), and a request that does not
// finish within a bound is given up. Everything runs on the event loop; nothing here waits.
class WebClient : public QObject {
    Q_OBJECT
public:
    struct Answer {
        bool failed = false; // no answer: network error, timeout, too large, 503 to the end
        int status = 0;      // the HTTP status otherwise
        QByteArray body;
        QString why; // when failed
    };
    using Done = std::function<void(const Answer&)>;

    static constexpr int kTimeoutMs = 10000;
    static constexpr int kAttempts = 3; // of a request answered 503

    explicit WebClient(QObject* parent = nullptr);
    ~WebClient() override;

    // Queues a GET; `done` runs once on this thread, unless CancelAll comes first.
    void Get(const QUrl& url, const QByteArray& accept, Done done);
    // Drops the request in flight and every queued one; their callbacks never run.
    void CancelAll();
    // "Qmaru/<version> ( <contact> )", as MusicBrainz wants it.
    static QByteArray UserAgent();

signals:
    // A request ended; the next, of this client or any other, may start `ms` from now.
    void Ended(int ms);

private:
    struct Request {
        QUrl url;
        QByteArray accept;
        Done done;
        int attempt = 0;
    };
    void Schedule();
    void StartNext();
    void OnReply(const HttpTransport::Reply& reply);
    void OnTimeout();
    void EndRequest(qint64 waitMs);
    void Finish(const Answer& answer);

    HttpTransport transport_;
    std::deque<Request> queue_;
    bool busy_ = false;      // the queue's first request is in flight
    QElapsedTimer sinceEnd_; // of the last request
    qint64 waitMs_ = 0;      // before the next may start, counted from the last end
    QTimer gate_;
    QTimer timeout_;
};

} // namespace lookup
