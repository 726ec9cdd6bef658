// TMediaPlayer on a drive no image can stand for: one that cannot eject, whose door opens,
// that holds no disc, or that fails to open without a word; and a medium named past it.

#include "FakeMedium.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/TMediaPlayer.h"
#include "mci/CdAudioDevice.h"
#include "mci/Mci.h"
#include "mci/TimeFormat.h"

#include <QTest>
#include <memory>

using cdaudio::Medium;
using cdaudio::test::FakeMedium;
using namespace mci;

namespace {

// Track lengths below are sector counts, so `3 * kSecond` is a track of three seconds.
constexpr int kSecond = cdaudio::kFramesPerSecond;

// Puts a fake drive behind every device opened during its lifetime.
class FakeDrive {
public:
    // The fake goes in here, so a FakeDrive has to exist before the player under test opens its
    // device. It holds a nine-second disc of three tracks, 3, 2 and 4 s long.
    FakeDrive()
        : control_(std::make_shared<FakeMedium::Control>()) {
        control_->toc = FakeMedium::makeToc({3 * kSecond, 2 * kSecond, 4 * kSecond});
        // The callback keeps its own share of the control block and builds a new medium over it on
        // every call. A change made through Control() therefore reaches a device that is already
        // open.
        CdAudioDevice::SetMediumSourceForTesting(
            [control = control_](std::string*) -> std::unique_ptr<Medium> {
                return std::make_unique<FakeMedium>(control);
            });
    }
    // An empty source takes the fake out again, so the next test does not inherit it. Tests
    // declare the drive before the player, so the player is destroyed first.
    ~FakeDrive() { CdAudioDevice::SetMediumSourceForTesting({}); }
    // The source is one static setting of CdAudioDevice: a copy's destructor would clear it while
    // the first object still relied on it.
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    // The tests write plain fields such as `canEject` and `tray` before a device is open, and go
    // through `set()` once one is.
    FakeMedium::Control& Control() { return *control_; }

private:
    std::shared_ptr<FakeMedium::Control> control_;
};

// A drive that cannot be opened at all, with the text it gives.
class FailingDrive {
public:
    // The text may be empty, which stands for a driver that fails without saying why.
    explicit FailingDrive(std::string text) {
        CdAudioDevice::SetMediumSourceForTesting(
            [text = std::move(text)](std::string* error) -> std::unique_ptr<Medium> {
                *error = text;
                return nullptr;
            });
    }
    ~FailingDrive() { CdAudioDevice::SetMediumSourceForTesting({}); }
    FailingDrive(const FailingDrive&) = delete;
    FailingDrive& operator=(const FailingDrive&) = delete;
};

// Expects a FakeDrive to be in place. The device type must be set before Open(), and an exception
// from Open() would leave the calling test.
std::unique_ptr<TMediaPlayer> OpenPlayer() {
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    player->SetDeviceType(dtCDAudio);
    player->Open();
    return player;
}

} // namespace

class TestFakeDrive : public QObject {
    Q_OBJECT

private slots:
    void cannotEject();
    void ejectsWhereItCan();
    void doorOpens();
    void noDisc();
    void openFailureText_data();
    void openFailureText();
    void loadOpensWhatItNames();
};

void TestFakeDrive::cannotEject() {
    FakeDrive drive;
    drive.Control().canEject = false;
    auto player = OpenPlayer();
    QVERIFY(player->DeviceID() != 0);
    QCOMPARE(player->CanEject(), false);
    QCOMPARE(player->Error(), Error(0));

    player->Eject();
    QCOMPARE(player->Error(), Error(0)); // the device would have refused: nothing was sent
    QCOMPARE(drive.Control().ejects, 0);
    QCOMPARE(player->Mode(), mpStopped);
    // Still stopped with three tracks: the disc stayed where it was.
    QCOMPARE(player->Tracks(), 3u);
}

void TestFakeDrive::ejectsWhereItCan() {
    FakeDrive drive;
    auto player = OpenPlayer();
    QCOMPARE(player->CanEject(), true);
    player->Eject();
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(drive.Control().ejects, 1);
    // After the player's own Eject() the mode is right at once. When the door is opened from
    // outside, as in doorOpens, the test has to wait for it.
    QCOMPARE(player->Mode(), mpOpen);
}

void TestFakeDrive::doorOpens() {
    FakeDrive drive;
    auto player = OpenPlayer();
    // Seeking into track 2 gives the position a value that differs from the start of the disc, so
    // the reset after the door closes can be told from a position that was kept.
    player->SetPosition(MakeTmsf(2, 0, 1, 0));
    QCOMPARE(player->Position(), MakeTmsf(2, 0, 1, 0));

    drive.Control().set(Medium::Tray::Open, false);
    // The change happens behind the player's back and shows up after a delay, hence polling for up
    // to 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpOpen, 5000);
    // Pins the enumerator's number as well, so reordering the enum fails here.
    QCOMPARE(int(player->Mode()), 6);
    QCOMPARE(player->Tracks(), 0u);
    // Error() belongs to the latest call, so it is read directly after the query it is meant for.
    QCOMPARE(player->Error(), MCIERR_DEVICE_NOT_READY);
    QCOMPARE(player->Position(), 0u);
    QVERIFY(player->Error() != 0);
    player->Play(); // recorded, not raised
    QVERIFY(player->Error() != 0);

    // The door closes on the same disc: stopped at the first track.
    drive.Control().set(Medium::Tray::ClosedWithDisc, true);
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    QCOMPARE(player->Position(), MakeTmsf(1, 0, 0, 0));
    QCOMPARE(player->Tracks(), 3u);
    QCOMPARE(player->Error(), Error(0));
}

void TestFakeDrive::noDisc() {
    FakeDrive drive;
    // Set directly, as no device exists yet.
    drive.Control().tray = Medium::Tray::ClosedEmpty;
    auto player = OpenPlayer(); // an empty drive still opens
    QVERIFY(player->DeviceID() != 0);
    QCOMPARE(player->TimeFormat(), tfTMSF);
    QCOMPARE(player->Mode(), mpNotReady);
    QCOMPARE(player->Position(), 0u);
    QCOMPARE(player->Error(), MCIERR_DEVICE_NOT_READY);
    QCOMPARE(player->Tracks(), 0u);
    QCOMPARE(player->Length(), 0u);
    QCOMPARE(player->TrackLength(1), 0u);
    player->Play();
    // A status query on the empty drive gives "not ready", while Play gives "no media": the two
    // codes are kept apart.
    QCOMPARE(player->Error(), MCIERR_NO_MEDIA);
    player->SetPosition(1);
    QVERIFY(player->Error() != 0);
    QCOMPARE(player->Mode(), mpNotReady);

    // A disc goes in.
    drive.Control().set(Medium::Tray::ClosedWithDisc, true);
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    QCOMPARE(player->Tracks(), 3u);
    // In TMSF a track length comes back as MSF, so the 4 s of track 3 read as 0:04.00 with no
    // track number in them.
    QCOMPARE(player->TrackLength(3), MakeMsf(0, 4, 0));
}

void TestFakeDrive::openFailureText_data() {
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the driver's own text")
        << QStringLiteral("The drive is jammed.") << QStringLiteral("The drive is jammed.");
    // The comparison is exact, so the half-width katakana of the fallback text must stay as they
    // are.
    QTest::newRow("no text at all") << QString() << QStringLiteral("原因不明のｴﾗｰ");
}

void TestFakeDrive::openFailureText() {
    QFETCH(QString, driverText);
    QFETCH(QString, shown);
    const FailingDrive drive(driverText.toStdString());
    TMediaPlayer player(nullptr);
    player.SetDeviceType(dtCDAudio);
    // This text survives if Open() raises nothing, so the comparison below then fails with a
    // readable message.
    QString message = QStringLiteral("(nothing raised)");
    try {
        player.Open();
    } catch (const EMCIDeviceError& error) {
        message = error.Message();
    }
    QCOMPARE(message, shown);
    // Id 0 means that no device was left open by the failed attempt.
    QCOMPARE(player.DeviceID(), DeviceId(0));
    QVERIFY(player.Error() != 0);
}

void TestFakeDrive::loadOpensWhatItNames() {
    // The fake stands for the drive only: a medium named is opened itself, even with no device
    // open yet.
    const FakeDrive drive;
    TMediaPlayer player(nullptr);
    player.SetDeviceType(dtCDAudio);
    // The path does not exist, so an attempt to open it must fail. Had the fake been used instead,
    // the load would have succeeded and nothing would have been raised.
    const QString name = QStringLiteral("/nonexistent/album.cue");
    QString message = QStringLiteral("(nothing raised)");
    try {
        player.Load(name);
    } catch (const EMCIDeviceError& error) {
        message = error.Message();
    }
    // The path in the message proves that the named medium was the one tried.
    QVERIFY2(message.contains(name), qPrintable(message));
    QCOMPARE(player.DeviceID(), DeviceId(0));
}

QMARU_TEST_MAIN(TestFakeDrive)
#include "tst_fakedrive.moc"
