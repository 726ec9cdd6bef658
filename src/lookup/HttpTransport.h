#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace lookup {

// One HTTP GET at a time on QNetworkAccessManager, its answer cut off past kMaxBody.
class HttpTransport : public QObject {
public:
    struct Reply {
        bool failed = false; // no HTTP answer, or one cut short or over `kMaxBody`
        int status = 0;
        QByteArray body;
        QByteArray retryAfter; // the header, if any
        QString why;           // when failed
    };
    using Done = std::function<void(const Reply&)>;
    static constexpr qint64 kMaxBody = 4 << 20;

    HttpTransport();
    ~HttpTransport() override;

    // Starts a GET (redirects followed); `done` runs once on this thread, unless Abort comes
    // first. One at a time.
    void Get(const QUrl& url, const QByteArray& userAgent, const QByteArray& accept, Done done);
    // Drops the GET in flight, if any; its `done` never runs.
    void Abort();

private:
    void OnFinished();

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    Done done_;
};

} // namespace lookup
