#include "HttpTransport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace lookup {

HttpTransport::HttpTransport()
    : manager_(new QNetworkAccessManager(this)) {
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpTransport::~HttpTransport() {
    Abort();
}

void HttpTransport::Get(const QUrl& url, const QByteArray& userAgent, const QByteArray& accept,
                        Done done) {
    Abort();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    if (!accept.isEmpty())
        request.setRawHeader("Accept", accept);
    done_ = std::move(done);
    reply_ = manager_->get(request);
    connect(reply_.data(), &QNetworkReply::finished, this, &HttpTransport::OnFinished);
    connect(reply_.data(), &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received <= kMaxBody)
            return;
        Done pending = std::move(done_);
        Abort();
        pending({true, 0, {}, {}, QCoreApplication::translate("lookup", "too large an answer")});
    });
}

void HttpTransport::Abort() {
    done_ = nullptr;
    if (QNetworkReply* reply = reply_.data()) {
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpTransport::OnFinished() {
    QNetworkReply* reply = reply_.data();
    if (!reply)
        return;
    reply_.clear();
    reply->deleteLater();
    Reply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP status with an error (404, 503) is an answer; no status, or a transfer cut
    // short, is not.
    const int error = int(reply->error());
    const bool httpError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    answer.failed = answer.status == 0 || (error != 0 && !httpError);
    if (answer.failed) {
        answer.why = reply->errorString();
    } else {
        answer.body = reply->read(kMaxBody + 1);
        answer.retryAfter = reply->rawHeader("Retry-After");
        if (answer.body.size() > kMaxBody)
            answer = {
                true, 0, {}, {}, QCoreApplication::translate("lookup", "too large an answer")};
    }
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(answer);
}

} // namespace lookup
