// The sound server going away during a play and coming back. The test runs a PulseAudio
// server of its own in a temporary folder, so it can kill it; every process it starts is ended
// by its PID.

#include "FakeMedium.h"
#include "Player.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <vector>

using namespace cdaudio;
using cdaudio::test::FakeMedium;

namespace {

class PrivateServer {
public:
    explicit PrivateServer(const QString& dir)
        : dir_(dir) {}
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    QString address() const { return "unix:" + dir_ + "/native"; }

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir_);
        env.insert("XDG_RUNTIME_DIR", dir_);
        // Its own server, not the rig's: no shared bus, display or server address.
        for (const char* name : {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
            env.remove(name);
        server_.setProcessEnvironment(env);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--use-pid-file=false", "--exit-idle-time=-1",
                       "--system=false", "--disable-shm=yes", "-L",
                       "module-null-sink sink_name=T rate=44100 channels=2 format=s16le", "-L",
                       "module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"});
        if (!server_.waitForStarted(5000))
            return false;
        // Ready when pactl gets an answer; bounded in count and time.
        for (int i = 0; i < 50; ++i) {
            QProcess pactl;
            QProcessEnvironment penv = env;
            penv.insert("PULSE_SERVER", address());
            pactl.setProcessEnvironment(penv);
            pactl.start("pactl", {"info"});
            if (pactl.waitForFinished(2000) && pactl.exitCode() == 0)
                return true;
            if (pactl.state() != QProcess::NotRunning) {
                pactl.kill();
                pactl.waitForFinished(1000);
            }
            QTest::qWait(100);
        }
        return false;
    }

    void kill() {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill(); // SIGKILL to its PID: the server vanishes mid-play
            server_.waitForFinished(5000);
        }
    }

    void stop() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000))
                kill();
        }
    }

private:
    QString dir_;
    QProcess server_;
};

} // namespace

class TestSoundServer : public QObject {
    Q_OBJECT

private slots:
    void serverGoesAwayAndComesBack();
};

void TestSoundServer::serverGoesAwayAndComesBack() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PrivateServer server(dir.path());
    QVERIFY(server.start());
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.address().toUtf8());

    auto control = std::make_shared<FakeMedium::Control>();
    control->toc = FakeMedium::makeToc({20 * kFramesPerSecond, 20 * kFramesPerSecond});
    Player player(std::make_unique<FakeMedium>(control));
    std::mutex mutex;
    std::vector<bool> ends;
    player.setPlayEndedCallback([&](bool finished) {
        const std::lock_guard lock(mutex);
        ends.push_back(finished);
    });
    auto endCount = [&] {
        const std::lock_guard lock(mutex);
        return ends.size();
    };

    QCOMPARE(player.play(0), Result::Ok);
    QCOMPARE(player.mode(), Mode::Playing);
    QTest::qWait(300);
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(endCount(), std::size_t{1}, 5000);
    QCOMPARE(ends.front(), false);
    QCOMPARE(player.mode(), Mode::Stopped);
    QCOMPARE(player.play(std::nullopt), Result::NoSoundServer);
    QCOMPARE(player.mode(), Mode::Stopped);

    // Back again at the same address: the next play reconnects.
    QVERIFY(server.start());
    QCOMPARE(player.play(std::nullopt), Result::Ok);
    QCOMPARE(player.mode(), Mode::Playing);
    QCOMPARE(player.stop(), Result::Ok);
    QCOMPARE(endCount(), std::size_t{2});
    QCOMPARE(player.mode(), Mode::Stopped);

    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
