// The player's disc and door state on a fake medium: what no image can do (a drive that
// cannot eject, a tray that opens, a disc swapped in the drive), seeking, and a missing
// sound server. Nothing here needs to hear sound.

#include "FakeMedium.h"
#include "cdaudio/Player.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>

using namespace cdaudio;
using cdaudio::test::FakeMedium;
using Tray = Medium::Tray;

namespace {

struct Rig {
    std::shared_ptr<FakeMedium::Control> control = std::make_shared<FakeMedium::Control>();
    std::unique_ptr<Player> player;

    explicit Rig(Toc toc, Tray tray = Tray::ClosedWithDisc, bool canEject = true,
                 bool events = false) {
        control->toc = std::move(toc);
        control->tray = tray;
        control->canEject = canEject;
        control->events = events;
        player = std::make_unique<Player>(std::make_unique<FakeMedium>(control));
    }
    int probes() const {
        const std::lock_guard lock(control->mutex);
        return control->trayProbes;
    }
};

} // namespace

class TestPlayerState : public QObject {
    Q_OBJECT

private slots:
    void initialState_data();
    void initialState();
    void noMedium();
    void cannotEject();
    void ejectFails();
    void ejectOpensDoor();
    void doorSequence();
    void discChanged();
    void probesOnlyWhenAsked();
    void changeEvents_data();
    void changeEvents();
    void seek_data();
    void seek();
    void playRejected_data();
    void playRejected();
    void noSoundServer();
};

void TestPlayerState::initialState_data() {
    QTest::addColumn<int>("tray");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasToc");
    QTest::newRow("disc in") << int(Tray::ClosedWithDisc) << int(Mode::Stopped) << true;
    QTest::newRow("empty drive") << int(Tray::ClosedEmpty) << int(Mode::NotReady) << false;
    QTest::newRow("tray open") << int(Tray::Open) << int(Mode::Open) << false;
}

void TestPlayerState::initialState() {
    QFETCH(int, tray);
    QFETCH(int, mode);
    QFETCH(bool, hasToc);
    Rig rig(FakeMedium::makeToc({100, 200}), static_cast<Tray>(tray));
    QCOMPARE(rig.player->mode(), static_cast<Mode>(mode));
    QCOMPARE(rig.player->toc().has_value(), hasToc);
    if (hasToc)
        QCOMPARE(rig.player->toc()->tracks.size(), std::size_t{2});
}

void TestPlayerState::noMedium() {
    Player player(nullptr);
    QCOMPARE(player.mode(), Mode::NotReady);
    QVERIFY(!player.canEject());
    QVERIFY(!player.toc());
    QCOMPARE(player.play(std::nullopt), Result::NoMedium);
    QCOMPARE(player.seek(0), Result::NoMedium);
}

void TestPlayerState::cannotEject() {
    Rig rig(FakeMedium::makeToc({100}), Tray::ClosedWithDisc, false);
    QVERIFY(!rig.player->canEject());
    QVERIFY(rig.player->eject() != Result::Ok);
    QCOMPARE(rig.control->ejects, 0);
    QCOMPARE(rig.player->mode(), Mode::Stopped);
}

void TestPlayerState::ejectFails() {
    Rig rig(FakeMedium::makeToc({100}));
    rig.control->ejectWorks = false;
    QCOMPARE(rig.player->eject(), Result::IoError);
    QCOMPARE(rig.control->ejects, 1);
    QCOMPARE(rig.player->mode(), Mode::Stopped);
    QVERIFY(rig.player->toc());
}

void TestPlayerState::ejectOpensDoor() {
    Rig rig(FakeMedium::makeToc({100, 100}));
    QCOMPARE(rig.player->seek(150), Result::Ok);
    QCOMPARE(rig.player->eject(), Result::Ok);
    QCOMPARE(rig.control->ejects, 1);
    QCOMPARE(rig.player->mode(), Mode::Open);
    QVERIFY(!rig.player->toc());
    // Closing the tray with the disc in brings it back, at the start.
    rig.control->set(Tray::ClosedWithDisc, true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.player->mode(), Mode::Stopped, 5000);
    QVERIFY(rig.player->toc());
    QCOMPARE(rig.player->position(), 0);
}

void TestPlayerState::doorSequence() {
    Rig rig(FakeMedium::makeToc({100, 100}));
    rig.control->set(Tray::Open, false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.player->mode(), Mode::Open, 5000);
    QVERIFY(!rig.player->toc());
    rig.control->set(Tray::ClosedEmpty, false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.player->mode(), Mode::NotReady, 5000);
    QVERIFY(!rig.player->toc());
    QCOMPARE(rig.player->play(std::nullopt), Result::NoMedium);
    rig.control->set(Tray::ClosedWithDisc, true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.player->mode(), Mode::Stopped, 5000);
    QVERIFY(rig.player->toc());
}

void TestPlayerState::discChanged() {
    Rig rig(FakeMedium::makeToc({100, 200}));
    QCOMPARE(rig.player->seek(250), Result::Ok);
    {
        const std::lock_guard lock(rig.control->mutex);
        rig.control->toc = FakeMedium::makeToc({50, 60, 70, 80}, {1});
        rig.control->changed = true;
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.player->toc() ? rig.player->toc()->tracks.size() : 0,
                              std::size_t{4}, 5000);
    QCOMPARE(rig.player->mode(), Mode::Stopped);
    QCOMPARE(rig.player->position(), 50); // the first audio track: track 1 is data
}

void TestPlayerState::probesOnlyWhenAsked() {
    Rig rig(FakeMedium::makeToc({100}));
    const int atStart = rig.probes();
    // Measures time on purpose: nobody asks for longer than the 2 s after which a question
    // would have the player look, and the disc is left alone.
    QTest::qWait(2500);
    QCOMPARE(rig.probes(), atStart);
    rig.player->mode();
    QTRY_VERIFY_WITH_TIMEOUT(rig.probes() > atStart, 3000);
    // Many questions within a second cost one probe at most.
    const int after = rig.probes();
    for (int i = 0; i < 1000; ++i)
        rig.player->position();
    // Measures time on purpose: the looks these questions would have wanted get time to show.
    QTest::qWait(200);
    QVERIFY(rig.probes() <= after + 1);
}

void TestPlayerState::changeEvents_data() {
    QTest::addColumn<int>("tray");
    QTest::addColumn<bool>("discChanged");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tracks");
    QTest::newRow("tray opened") << int(Tray::Open) << false << int(Mode::Open) << 0;
    QTest::newRow("disc taken out") << int(Tray::ClosedEmpty) << false << int(Mode::NotReady) << 0;
    QTest::newRow("disc swapped") << int(Tray::ClosedWithDisc) << true << int(Mode::Stopped) << 3;
}

// A medium that tells of its changes (a drive under udev) is never probed unasked by a
// change, however often the state is asked for, and each change is seen at once.
void TestPlayerState::changeEvents() {
    QFETCH(int, tray);
    QFETCH(bool, discChanged);
    QFETCH(int, mode);
    QFETCH(int, tracks);
    Rig rig(FakeMedium::makeToc({100, 200}), Tray::ClosedWithDisc, true, true);
    QCOMPARE(rig.player->seek(150), Result::Ok);
    const int atStart = rig.probes();
    // Measures time on purpose: ticks far faster than the window's, for longer than the 2 s
    // after which a question has the player look at a medium that tells of no changes.
    QElapsedTimer ticking;
    ticking.start();
    while (ticking.elapsed() < 2500) {
        QCOMPARE(rig.player->mode(), Mode::Stopped);
        rig.player->position();
        rig.player->toc();
        QTest::qWait(10);
    }
    QCOMPARE(rig.probes(), atStart);

    {
        const std::lock_guard lock(rig.control->mutex);
        rig.control->toc = FakeMedium::makeToc({50, 60, 70});
    }
    rig.control->set(static_cast<Tray>(tray), discChanged);
    const auto seen = [&] {
        const auto toc = rig.player->toc();
        return rig.player->mode() == static_cast<Mode>(mode) &&
               (toc ? toc->tracks.size() : 0) == static_cast<std::size_t>(tracks) &&
               rig.player->position() == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(seen(), 1000);
    QCOMPARE(rig.probes(), atStart + 1);
}

void TestPlayerState::seek_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("result");
    QTest::newRow("start") << 0 << int(Result::Ok);
    QTest::newRow("inside track 2") << 170 << int(Result::Ok);
    QTest::newRow("the last frame") << 299 << int(Result::Ok);
    QTest::newRow("the lead-out") << 300 << int(Result::Ok);
    QTest::newRow("beyond the disc") << 301 << int(Result::OutOfRange);
    QTest::newRow("negative") << -5 << int(Result::OutOfRange);
}

void TestPlayerState::seek() {
    QFETCH(int, target);
    QFETCH(int, result);
    Rig rig(FakeMedium::makeToc({100, 200}));
    QCOMPARE(rig.player->seek(42), Result::Ok);
    QCOMPARE(rig.player->seek(target), static_cast<Result>(result));
    QCOMPARE(rig.player->mode(), Mode::Stopped);
    QCOMPARE(rig.player->position(), result == int(Result::Ok) ? target : 42);
}

void TestPlayerState::playRejected_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("result");
    QTest::newRow("past the lead-out") << 600 << int(Result::OutOfRange);
    QTest::newRow("in the trailing data track") << 450 << int(Result::OutOfRange);
    QTest::newRow("negative") << -1 << int(Result::OutOfRange);
}

void TestPlayerState::playRejected() {
    QFETCH(int, from);
    QFETCH(int, result);
    Rig rig(FakeMedium::makeToc({100, 200, 300}, {3}));
    QCOMPARE(rig.player->play(from), static_cast<Result>(result));
    QCOMPARE(rig.player->mode(), Mode::Stopped);
}

void TestPlayerState::noSoundServer() {
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/qmaru-test/native");
    Rig rig(FakeMedium::makeToc({300, 300}));
    std::atomic<int> ended{0};
    rig.player->setPlayEndedCallback([&](bool) { ++ended; });
    QCOMPARE(rig.player->play(0), Result::NoSoundServer);
    QCOMPARE(rig.player->mode(), Mode::Stopped);
    QCOMPARE(rig.player->position(), 0);
    // And again: no state is left behind that would hang or crash a second attempt.
    QCOMPARE(rig.player->play(100), Result::NoSoundServer);
    QCOMPARE(rig.player->mode(), Mode::Stopped);
    QCOMPARE(rig.player->stop(), Result::Ok);
    QCOMPARE(ended.load(), 0); // nothing played, so nothing ended
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

QTEST_GUILESS_MAIN(TestPlayerState)
#include "tst_playerstate.moc"
