// bench_services found|silent
//
// MusicBrainz and the Cover Art Archive for tools/bench, on 127.0.0.1 at a port of the
// system's choosing, printed as the first line on standard output. "found" answers every disc
// id with one two-track release that has a front cover, and the cover with a small PNG;
// "silent" takes every connection and never answers. Runs until it is ended.

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

const QString ReleaseId = QStringLiteral("5b0b8b1e-2a5c-4b8e-9d11-000000000001");

QByteArray Release() {
    QJsonArray tracks;
    for (int position = 1; position <= 2; ++position)
        tracks.append(QJsonObject{{"position", position},
                                  {"title", QStringLiteral("曲 %1").arg(position)},
                                  {"length", 180000}});
    const QJsonObject release{
        {"id", ReleaseId},
        {"title", QStringLiteral("丸の盤")},
        {"date", QStringLiteral("2001")},
        {"artist-credit", QJsonArray{QJsonObject{{"name", QStringLiteral("丸バンド")}}}},
        {"cover-art-archive", QJsonObject{{"front", true}}},
        {"media", QJsonArray{QJsonObject{{"tracks", tracks}}}}};
    return QJsonDocument(QJsonObject{{"releases", QJsonArray{release}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray Cover() {
    QImage image(250, 250, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void Answer(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) +
                  (status == 200 ? " OK" : " Not Found") + "\r\nContent-Type: " + type +
                  "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "found" && mode != "silent") {
        std::fprintf(stderr, "usage: bench_services found|silent\n");
        return 2;
    }
    const bool found = mode == "found";
    const QByteArray release = Release();
    const QByteArray cover = Cover();

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "bench_services: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (!found)
                continue;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, &release, &cover] {
                const QByteArray request =
                    socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n"))
                    return;
                const QByteArray path = request.split(' ').value(1);
                if (path.startsWith("/ws/2/discid/"))
                    Answer(socket, 200, "application/json", release);
                else if (path.startsWith("/release/" + ReleaseId.toLatin1() + "/front"))
                    Answer(socket, 200, "image/png", cover);
                else
                    Answer(socket, 404, "text/plain", {});
            });
        }
    });
    std::printf("%u\n", server.serverPort());
    std::fflush(stdout);
    return application.exec();
}
