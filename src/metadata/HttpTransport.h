#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace metadata {

// One HTTP GET at a time over the network. The implementation lives in the module
// qmaru-network.so, loaded only when a disc is first looked up, so that Qt Network and what it
// pulls in cost the launch nothing.
class HttpTransport {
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

    virtual ~HttpTransport() = default;
    // Starts a GET (redirects followed); `done` runs once on this thread, unless Abort comes
    // first. One at a time.
    virtual void Get(const QUrl& url, const QByteArray& userAgent, const QByteArray& accept,
                     Done done) = 0;
    // Drops the GET in flight, if any; its `done` never runs.
    virtual void Abort() = 0;
};

// The module's one entry point: a new transport, owned by the caller.
using MakeHttpTransport = HttpTransport* (*)();
inline constexpr const char* kMakeHttpTransport = "qmaru_make_http_transport";

} // namespace metadata
