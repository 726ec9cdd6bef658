#include "WebClient.h"

#include "metadata/cache/LookupProtocol.h"

#include <QCoreApplication>
#include <algorithm>

namespace lookup {

using metadata::protocol::kMaxWaitMs;
using metadata::protocol::kSpacingMs;

WebClient::WebClient(QObject* parent)
    : QObject(parent) {
    gate_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, and the services count.
    gate_.setTimerType(Qt::PreciseTimer);
    connect(&gate_, &QTimer::timeout, this, &WebClient::StartNext);
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &WebClient::OnTimeout);
}

WebClient::~WebClient() {
    CancelAll();
}

QByteArray WebClient::UserAgent() {
    return QByteArrayLiteral("Qmaru/" QMARU_VERSION " ( " QMARU_CONTACT " )");
}

void WebClient::Get(const QUrl& url, const QByteArray& accept, Done done) {
    queue_.push_back({url, accept, std::move(done), 0});
    Schedule();
}

void WebClient::CancelAll() {
    queue_.clear();
    gate_.stop();
    timeout_.stop();
    if (busy_) {
        busy_ = false;
        sinceEnd_.start();
        transport_.Abort();
    }
}

void WebClient::Schedule() {
    if (busy_ || queue_.empty() || gate_.isActive())
        return;
    const qint64 left = sinceEnd_.isValid() ? waitMs_ - sinceEnd_.elapsed() : 0;
    gate_.start(int(std::clamp<qint64>(left, 0, kMaxWaitMs)));
}

void WebClient::StartNext() {
    if (busy_ || queue_.empty())
        return;
    const Request& next = queue_.front();
    busy_ = true;
    timeout_.start(kTimeoutMs);
    transport_.Get(next.url, UserAgent(), next.accept,
                   [this](const HttpTransport::Reply& reply) { OnReply(reply); });
}

void WebClient::EndRequest(qint64 waitMs) {
    busy_ = false;
    sinceEnd_.start();
    timeout_.stop();
    waitMs_ = waitMs;
    emit Ended(int(waitMs));
}

void WebClient::OnTimeout() {
    if (!busy_)
        return;
    transport_.Abort();
    EndRequest(kSpacingMs);
    Finish({true, 0, {}, QCoreApplication::translate("lookup", "no answer in time")});
}

void WebClient::OnReply(const HttpTransport::Reply& reply) {
    const bool busy = !reply.failed && reply.status == 503;
    const int attempt = queue_.front().attempt + 1;
    qint64 waitMs = kSpacingMs;
    if (busy) {
        // Two seconds, then four, ...; longer if the service says so. Kept after the last
        // attempt too, for whatever asks the service next.
        waitMs = qint64(kSpacingMs) << attempt;
        bool ok = false;
        const qint64 retryAfter = reply.retryAfter.trimmed().toLongLong(&ok);
        if (ok && retryAfter > 0)
            waitMs = std::max(waitMs, std::min(retryAfter * 1000, qint64(kMaxWaitMs)));
    }
    EndRequest(waitMs);
    if (busy && attempt < kAttempts) {
        queue_.front().attempt = attempt;
        Schedule();
        return;
    }
    Answer answer{reply.failed, reply.status, reply.body, reply.why};
    if (busy) {
        answer.failed = true;
        answer.why = QCoreApplication::translate("lookup", "the service stayed busy");
    }
    Finish(answer);
}

void WebClient::Finish(const Answer& answer) {
    Done done = std::move(queue_.front().done);
    queue_.pop_front();
    Schedule();
    done(answer);
}

} // namespace lookup
