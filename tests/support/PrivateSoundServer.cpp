#include "PrivateSoundServer.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace testsupport {

PrivateSoundServer::Kind PrivateSoundServer::rigKind() {
    return qgetenv("QMARU_RIG_SOUND") == "pipewire" ? Kind::PipeWire : Kind::PulseAudio;
}

PrivateSoundServer::PrivateSoundServer(QString dir, Kind kind)
    : dir_(std::move(dir))
    , pipewire_(kind == Kind::PipeWire) {}

PrivateSoundServer::~PrivateSoundServer() {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        if ((*it)->state() != QProcess::NotRunning)
            (*it)->terminate();
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(2000);
        }
    }
}

bool PrivateSoundServer::isInstalled() const {
    return !QStandardPaths::findExecutable(pipewire_ ? QStringLiteral("pipewire")
                                                     : QStringLiteral("pulseaudio"))
                .isEmpty();
}

QString PrivateSoundServer::address() const {
    return QStringLiteral("unix:") + dir_ + (pipewire_ ? "/pulse/native" : "/native");
}

bool PrivateSoundServer::isRunning() const {
    return !processes_.empty() &&
           std::all_of(processes_.begin(), processes_.end(), [](const auto& process) {
               return process->state() != QProcess::NotRunning;
           });
}

bool PrivateSoundServer::startProcess(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_);
    // Not the rig's server: no shared address or display. PulseAudio also leaves the bus alone;
    // WirePlumber wants one, and the rig's is private.
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DISPLAY"));
    if (!pipewire_)
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(5000))
        return false;
    processes_.push_back(std::move(process));
    return true;
}

bool PrivateSoundServer::pactl(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("pactl"), arguments);
    if (process.waitForFinished(2000))
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    process.kill();
    process.waitForFinished(1000);
    return false;
}

bool PrivateSoundServer::start() {
    kill();
    processes_.clear();
    if (pipewire_) {
        // The graph first: its session manager and the PulseAudio protocol server join it.
        // A killed server leaves its socket behind, which must not pass for the new one.
        QFile::remove(dir_ + "/pipewire-0");
        QFile::remove(dir_ + "/pipewire-0-manager");
        if (!startProcess(QStringLiteral("pipewire"), {}))
            return false;
        for (int i = 0; i < 50 && !QFile::exists(dir_ + "/pipewire-0"); ++i)
            QThread::msleep(100);
        if (!startProcess(QStringLiteral("wireplumber"), {}) ||
            !startProcess(QStringLiteral("pipewire-pulse"), {}))
            return false;
    } else if (!startProcess(
                   QStringLiteral("pulseaudio"),
                   {"-n", "--daemonize=no", "--use-pid-file=false", "--exit-idle-time=-1",
                    "--system=false", "--disable-shm=yes", "-L",
                    "module-null-sink sink_name=T rate=44100 channels=2 format=s16le", "-L",
                    "module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"})) {
        return false;
    }
    bool answers = false;
    for (int i = 0; i < 50 && isRunning() && !answers; ++i) {
        answers = pactl({QStringLiteral("info")});
        if (!answers)
            QThread::msleep(100);
    }
    if (!answers)
        return false;
    if (!pipewire_)
        return true;
    // pipewire-pulse keeps no modules over a restart: the sink comes back with each start.
    if (!pactl({"load-module", "module-null-sink", "sink_name=T", "rate=44100", "channels=2",
                "format=s16le"}))
        return false;
    // Until WirePlumber has made its default-device metadata, pipewire-pulse answers
    // "Not supported" to a new default.
    for (int i = 0; i < 50 && isRunning(); ++i) {
        if (pactl({"set-default-sink", "T"}))
            return true;
        QThread::msleep(100);
    }
    return false;
}

void PrivateSoundServer::kill() {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        if ((*it)->state() == QProcess::NotRunning)
            continue;
        (*it)->kill();
        (*it)->waitForFinished(5000);
    }
}

} // namespace testsupport
