#pragma once

#include "metadata/HttpTransport.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

namespace metadata {

// HttpTransport on QNetworkAccessManager.
class NetworkTransport final : public QObject, public HttpTransport {
public:
    NetworkTransport();
    ~NetworkTransport() override;

    void Get(const QUrl& url, const QByteArray& userAgent, const QByteArray& accept,
             Done done) override;
    void Abort() override;

private:
    void OnFinished();

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    Done done_;
};

} // namespace metadata
