#pragma once

#include <QProcess>
#include <QString>

// A PulseAudio server of the test's own in `dir`, with the null sink "T", so the test can kill
// it in the middle of a play and start it again at the same address. Ended by its PID.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(QString dir);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    QString Address() const { return QStringLiteral("unix:") + dir_ + QStringLiteral("/native"); }
    // Starts it and waits until it answers; false if it does not within a few seconds.
    bool Start();
    // SIGKILL: the server vanishes without a goodbye to its clients.
    void Kill();
    bool Running() const { return server_.state() != QProcess::NotRunning; }

private:
    bool Answers() const;

    QString dir_;
    QProcess server_;
};
