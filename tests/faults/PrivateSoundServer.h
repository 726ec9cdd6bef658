#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

// A sound server of the test's own in `dir`, with the null sink "T", so the test can kill it in
// the middle of a play and start it again at the same address: PulseAudio, or where the rig
// runs PipeWire ($QMARU_RIG_SOUND), PipeWire with WirePlumber and pipewire-pulse, as a
// session's services. Every process is ended by its PID.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(QString dir);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    QString Address() const;
    // Starts it and waits until it answers; false if it does not within a few seconds.
    bool Start();
    // SIGKILL: the server vanishes without a goodbye to its clients.
    void Kill();
    bool Running() const;

private:
    bool StartProcess(const QString& program, const QStringList& arguments);
    bool Pactl(const QStringList& arguments) const;

    QString dir_;
    bool pipewire_;
    std::vector<std::unique_ptr<QProcess>> processes_; // in start order
};
