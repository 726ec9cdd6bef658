#include "FakeServices.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

FakeServices::FakeServices() {
    clock_.start();
    moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(this, &FakeServices::Listen, Qt::BlockingQueuedConnection);
}

FakeServices::~FakeServices() {
    QMetaObject::invokeMethod(
        this, [this] { delete server_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void FakeServices::Listen() {
    server_ = new QTcpServer;
    connect(server_, &QTcpServer::newConnection, this, &FakeServices::OnConnection);
    if (server_->listen(QHostAddress::LocalHost, 0))
        port_ = server_->serverPort();
}

QByteArray FakeServices::Png(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString FakeServices::BaseUrl() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port_);
}

void FakeServices::Script(const QByteArray& path, const QList<Answer>& answers) {
    const QMutexLocker lock(&mutex_);
    script_.insert(path, answers);
}

QList<FakeServices::Request> FakeServices::Requests() const {
    const QMutexLocker lock(&mutex_);
    return requests_;
}

int FakeServices::Connections() const {
    const QMutexLocker lock(&mutex_);
    return connections_;
}

int FakeServices::GivenUp() const {
    const QMutexLocker lock(&mutex_);
    return givenUp_;
}

void FakeServices::OnConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(server_);
        {
            const QMutexLocker lock(&mutex_);
            ++connections_;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeServices::OnData(QTcpSocket* socket) {
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    Request request;
    request.atMs = clock_.elapsed();
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.path = first.value(1);
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("user-agent:"))
            request.userAgent = line.mid(11).trimmed();
    }

    Answer answer;
    {
        const QMutexLocker lock(&mutex_);
        requests_.append(request);
        answer = Next(request.path.split('?').constFirst());
    }
    if (answer.mode == Answer::Mode::Never) {
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            const QMutexLocker lock(&mutex_);
            ++givenUp_;
        });
        return;
    }
    QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n" +
        "Content-Type: " + answer.type + "\r\n" +
        "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n" +
        (answer.retryAfter.isEmpty() ? QByteArray()
                                     : "Retry-After: " + answer.retryAfter + "\r\n") +
        "Connection: close\r\n\r\n";
    reply += answer.mode == Answer::Mode::CutShort ? answer.body.left(answer.body.size() / 2)
                                                   : answer.body;
    socket->write(reply);
    socket->disconnectFromHost();
}

FakeServices::Answer FakeServices::Next(const QByteArray& path) {
    auto scripted = script_.find(path);
    for (qsizetype slash = path.lastIndexOf('/'); scripted == script_.end() && slash >= 0;
         slash = slash > 0 ? path.lastIndexOf('/', slash - 1) : -1)
        scripted = script_.find(path.left(slash + 1));
    if (scripted == script_.end() || scripted->isEmpty())
        return {404, R"({"error":"Not Found"})"};
    return scripted->size() > 1 ? scripted->takeFirst() : scripted->constFirst();
}
