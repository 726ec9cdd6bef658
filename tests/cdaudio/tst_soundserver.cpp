// The sound server going away during a play and coming back. The test runs a PulseAudio
// server of its own in a temporary folder, so it can kill it; every process it starts is ended
// by its PID.

#include "FakeMedium.h"
#include "PrivateSoundServer.h"
#include "cdaudio/Player.h"

#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <vector>

using namespace cdaudio;
using cdaudio::test::FakeMedium;
using testsupport::PrivateSoundServer;

class TestSoundServer : public QObject {
    Q_OBJECT

private slots:
    void serverGoesAwayAndComesBack();
};

void TestSoundServer::serverGoesAwayAndComesBack() {
    QTemporaryDir dir;
    PrivateSoundServer server(dir.path(), PrivateSoundServer::Kind::PulseAudio);
    if (!server.isInstalled())
        QSKIP("pulseaudio is not installed");
    QVERIFY(dir.isValid());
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
    // The server plays the stream: it goes away in the midst of a play, not before one.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 5000);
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
