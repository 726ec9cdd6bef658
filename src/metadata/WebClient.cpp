#include "WebClient.h"

#include "TransportLoader.h"

#include <algorithm>

namespace metadata {

namespace {

constexpr qint64 kMaxRetryAfterMs = 60'000;

} // namespace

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
        transport_->Abort();
    }
}

void WebClient::Schedule() {
    if (busy_ || queue_.empty() || gate_.isActive())
        return;
    const qint64 left = sinceEnd_.isValid() ? waitMs_ - sinceEnd_.elapsed() : 0;
    gate_.start(int(std::clamp<qint64>(left, 0, kMaxRetryAfterMs)));
}

void WebClient::StartNext() {
    if (busy_ || queue_.empty())
        return;
    if (!unavailable_.isEmpty()) {
        Finish({true, 0, {}, unavailable_});
        return;
    }
    if (!transport_) {
        if (!loader_) {
            loader_ = new TransportLoader(this);
            loader_->Start([this](std::unique_ptr<HttpTransport> transport, QString why) {
                OnLoaded(std::move(transport), why);
            });
        }
        return;
    }
    const Request& next = queue_.front();
    busy_ = true;
    waitMs_ = kSpacingMs;
    timeout_.start(kTimeoutMs);
    transport_->Get(next.url, UserAgent(), next.accept,
                    [this](const HttpTransport::Reply& reply) { OnReply(reply); });
}

void WebClient::OnLoaded(std::unique_ptr<HttpTransport> transport, const QString& why) {
    transport_ = std::move(transport);
    if (!transport_)
        unavailable_ = QStringLiteral("no network module: ") + why;
    Schedule();
}

void WebClient::OnTimeout() {
    if (!busy_)
        return;
    busy_ = false;
    sinceEnd_.start();
    transport_->Abort();
    Finish({true, 0, {}, QStringLiteral("no answer in time")});
}

void WebClient::OnReply(const HttpTransport::Reply& reply) {
    busy_ = false;
    sinceEnd_.start();
    timeout_.stop();
    if (!reply.failed && reply.status == 503 && queue_.front().attempt + 1 < kAttempts) {
        Request& again = queue_.front();
        ++again.attempt;
        // Two seconds, then four, ...; longer if the service says so.
        qint64 backoff = qint64(kSpacingMs) << again.attempt;
        bool ok = false;
        const qint64 retryAfter = reply.retryAfter.trimmed().toLongLong(&ok);
        if (ok && retryAfter > 0)
            backoff = std::max(backoff, std::min(retryAfter * 1000, kMaxRetryAfterMs));
        waitMs_ = backoff;
        Schedule();
        return;
    }
    Answer answer{reply.failed, reply.status, reply.body, reply.why};
    if (!answer.failed && answer.status == 503) {
        answer.failed = true;
        answer.why = QStringLiteral("the service stayed busy");
    }
    Finish(answer);
}

void WebClient::Finish(const Answer& answer) {
    timeout_.stop();
    Done done = std::move(queue_.front().done);
    queue_.pop_front();
    Schedule();
    done(answer);
}

} // namespace metadata
