#include "WebClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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
    if (QNetworkReply* reply = reply_.data()) {
        sinceEnd_.start();
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void WebClient::Schedule() {
    if (reply_ || queue_.empty() || gate_.isActive())
        return;
    const qint64 left = sinceEnd_.isValid() ? waitMs_ - sinceEnd_.elapsed() : 0;
    gate_.start(int(std::clamp<qint64>(left, 0, kMaxRetryAfterMs)));
}

void WebClient::StartNext() {
    if (reply_ || queue_.empty())
        return;
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    const Request& next = queue_.front();
    QNetworkRequest request(next.url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    if (!next.accept.isEmpty())
        request.setRawHeader("Accept", next.accept);
    waitMs_ = kSpacingMs;
    reply_ = manager_->get(request);
    connect(reply_.data(), &QNetworkReply::finished, this, &WebClient::OnFinished);
    connect(reply_.data(), &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxBody)
            OnTimeout();
    });
    timeout_.start(kTimeoutMs);
}

void WebClient::OnTimeout() {
    QNetworkReply* reply = reply_.data();
    if (!reply)
        return;
    sinceEnd_.start();
    reply_.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Finish({true, 0, {}, QStringLiteral("no answer in time")});
}

void WebClient::OnFinished() {
    QNetworkReply* reply = reply_.data();
    if (!reply)
        return;
    sinceEnd_.start();
    reply_.clear();
    reply->deleteLater();
    timeout_.stop();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP status with an error (404, 503) is an answer; no status, or a transfer cut
    // short, is not.
    const int error = int(reply->error());
    const bool httpError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    answer.failed = answer.status == 0 || (error != 0 && !httpError);
    if (answer.failed)
        answer.why = reply->errorString();
    else
        answer.body = reply->read(kMaxBody + 1);
    if (answer.body.size() > kMaxBody)
        answer = {true, 0, {}, QStringLiteral("too large an answer")};

    if (!answer.failed && answer.status == 503 && queue_.front().attempt + 1 < kAttempts) {
        Request& again = queue_.front();
        ++again.attempt;
        // Two seconds, then four, ...; longer if the service says so.
        qint64 backoff = qint64(kSpacingMs) << again.attempt;
        bool ok = false;
        const qint64 retryAfter = reply->rawHeader("Retry-After").trimmed().toLongLong(&ok);
        if (ok && retryAfter > 0)
            backoff = std::max(backoff, std::min(retryAfter * 1000, kMaxRetryAfterMs));
        waitMs_ = backoff;
        Schedule();
        return;
    }
    if (answer.status == 503)
        answer.failed = true;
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
