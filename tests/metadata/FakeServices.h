#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// MusicBrainz and the Cover Art Archive as a test or the bench needs them: an HTTP server on
// 127.0.0.1 in a thread of its own (so its clock is not held up by the test's blocking calls),
// answering each path with the answers scripted for it in turn, the last one again and again,
// and recording every connection and request. A scripted path ending in '/' stands for every
// path below it that has no script of its own, the longest such path first.
class FakeServices : public QObject {
    Q_OBJECT
public:
    struct Answer {
        enum class Mode { Whole, Never, CutShort };
        int status = 200;
        QByteArray body;
        QByteArray type = "application/json";
        Mode mode = Mode::Whole;
        QByteArray retryAfter = {}; // the header, if not empty
    };
    struct Request {
        QByteArray path; // with the query
        QByteArray userAgent;
        qint64 atMs = 0; // since the server started
    };

    FakeServices();
    ~FakeServices() override;

    // A small picture, `side` pixels square, as a PNG file's bytes.
    static QByteArray Png(int side);

    quint16 Port() const { return port_; }
    QString BaseUrl() const;
    void Script(const QByteArray& path, const QList<Answer>& answers);
    QList<Request> Requests() const;
    int Connections() const;
    // Connections held open by a Never answer that the client has closed since.
    int GivenUp() const;

private:
    void Listen();
    void OnConnection();
    void OnData(QTcpSocket* socket);
    // The answer next for `path` (without the query); call with mutex_ held.
    Answer Next(const QByteArray& path);

    QThread thread_;
    QTcpServer* server_ = nullptr; // lives in thread_
    quint16 port_ = 0;
    QElapsedTimer clock_;
    mutable QMutex mutex_;
    QMap<QByteArray, QList<Answer>> script_;
    QList<Request> requests_;
    int connections_ = 0;
    int givenUp_ = 0;
};
