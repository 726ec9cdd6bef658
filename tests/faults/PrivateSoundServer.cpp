#include "PrivateSoundServer.h"

#include <QProcessEnvironment>
#include <QThread>

PrivateSoundServer::PrivateSoundServer(QString dir)
    : dir_(std::move(dir)) {}

PrivateSoundServer::~PrivateSoundServer() {
    if (!Running())
        return;
    server_.terminate();
    if (!server_.waitForFinished(3000))
        Kill();
}

bool PrivateSoundServer::Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_);
    // Not the rig's server: no shared address, bus or display.
    for (const char* name : {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
        env.remove(QLatin1String(name));
    server_.setProcessEnvironment(env);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("pulseaudio"),
                  {"-n", "--daemonize=no", "--use-pid-file=false", "--exit-idle-time=-1",
                   "--system=false", "--disable-shm=yes", "-L",
                   "module-null-sink sink_name=T rate=44100 channels=2 format=s16le", "-L",
                   "module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"});
    if (!server_.waitForStarted(5000))
        return false;
    for (int i = 0; i < 50 && Running(); ++i) {
        if (Answers())
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool PrivateSoundServer::Answers() const {
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), Address());
    pactl.setProcessEnvironment(env);
    pactl.setStandardOutputFile(QProcess::nullDevice());
    pactl.setStandardErrorFile(QProcess::nullDevice());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (pactl.waitForFinished(2000))
        return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
    pactl.kill();
    pactl.waitForFinished(1000);
    return false;
}

void PrivateSoundServer::Kill() {
    if (!Running())
        return;
    server_.kill();
    server_.waitForFinished(5000);
}
