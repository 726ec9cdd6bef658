#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

namespace testsupport {

// A sound server of the test's own in `dir`, with the null sink "T", so the test can kill it in
// the middle of a play and start it again at the same address: PulseAudio, or PipeWire with
// WirePlumber and pipewire-pulse, as a session's services. Every process is ended by its PID.
class PrivateSoundServer {
public:
    enum class Kind { PulseAudio, PipeWire };
    // The kind the rig runs ($QMARU_RIG_SOUND).
    static Kind rigKind();

    explicit PrivateSoundServer(QString dir, Kind kind = rigKind());
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Whether the server's program is installed at all.
    bool isInstalled() const;
    QString address() const;
    // Starts it and waits until it answers; false if it does not within a few seconds.
    bool start();
    // SIGKILL: the server vanishes without a goodbye to its clients.
    void kill();
    bool isRunning() const;

private:
    bool startProcess(const QString& program, const QStringList& arguments);
    bool pactl(const QStringList& arguments) const;

    QString dir_;
    bool pipewire_;
    std::vector<std::unique_ptr<QProcess>> processes_; // in start order
};

} // namespace testsupport
